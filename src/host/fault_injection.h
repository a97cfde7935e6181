// Fault injection for crash tests. Every call that changes a file on disk
// (a record write, a truncate, a create, a rename, a delete, a flush to
// disk) first asks FaultCheck. With ZELK_FAULT unset the answer is always 0
// and costs one predictable branch. Tests set ZELK_FAULT to one of:
//
//   count:PATH       count the changes and write the number to PATH when the
//                    process ends by its own exit path
//   kill:N           the Nth change does not happen: the process kills
//                    itself with SIGKILL just before it, as kill -9 would
//   fail:N:CODE      the Nth change fails with DOS error CODE (101 disk
//                    full, 100 I/O error, 5 ...); later ones go ahead
//   failfrom:N:CODE  the Nth change and every later one fail with CODE
//
// The variable is read once at start-up; it is not an option of the program.
#pragma once

#include <cstdint>

extern bool FaultInjectionOn;

// Reads ZELK_FAULT. A value that does not parse leaves fault injection off.
void InitFaultInjection();

// The slow path of FaultCheck: counts the change, then kills the process,
// returns a DOS error for the call to fail with, or returns 0.
int FaultInjected();

// 0 when the change may go ahead, else the DOS error the call fails with.
inline int FaultCheck() { return FaultInjectionOn ? FaultInjected() : 0; }

// Called on the process's own way out: writes the count for count:PATH.
void ReportFaultCount();

// The changes counted so far (for tests of the switch itself).
int64_t FaultOperationCount();
