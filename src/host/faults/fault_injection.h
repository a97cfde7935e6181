// Fault injection for crash tests. Every call that changes a file on disk
// (a record write, an append, a truncate, a create, a rename, a delete, a
// directory made or removed, a flush to disk) first asks FaultCheck, saying
// what it is about to change; one that changes an open file then asks the
// dry run's overlay (host/dry_run_overlay.h) for its copy. With ZELK_FAULT
// unset the answer is always 0 and costs one predictable branch. Tests set ZELK_FAULT to one of:
//
//   count:PATH       count the changes and write the number to PATH when the
//                    process ends by its own exit path
//   kill:N           the Nth change does not happen: the process kills
//                    itself with SIGKILL just before it, as kill -9 would
//   fail:N:CODE      the Nth change fails with DOS error CODE (101 disk
//                    full, 100 I/O error, 5 ...); later ones go ahead
//   failfrom:N:CODE  the Nth change and every later one fail with CODE
//   powerloss:N      as kill:N, and the machine loses its power there too:
//                    what no flush had made durable is lost (see
//                    host/power_loss.h for what counts as flushed)
//   datalost:N       as powerloss:N, but every change of a directory entry
//                    survives (a journaling file system may commit those on
//                    its own, before the data): only file data is lost
//   lastkept:N       as powerloss:N, but the newest unflushed write of
//                    each file and the newest unflushed change of each
//                    directory's entries survive, the older ones are lost,
//                    as on a disk that reorders writes: shows an order
//                    inside one file or directory that no flush holds
//   datakept:N:END   as datalost:N, but the data of files whose host name
//                    ends in END (any letter case) survives unflushed, as
//                    when the system wrote that file back and not the
//                    others: shows an order between files that no flush
//                    holds
//
// The variable is read once at start-up; it is not an option of the program.
// The installed programs are linked with host/fault_switch_off.cpp in place
// of this layer: there the switch is always off and the variable never read.
#pragma once

#include <cstdint>

#include "host/faults/fault_change.h"

extern bool FaultInjectionOn;

// Reads ZELK_FAULT. A value that does not parse leaves fault injection off.
void InitFaultInjection();

// The slow path of FaultCheck: counts the change, then kills the process,
// returns a DOS error for the call to fail with, or returns 0 (in the
// power-loss mode after keeping what undoes the change).
int FaultInjected(const FaultChange& change);

// 0 when the change may go ahead, else the DOS error the call fails with.
inline int FaultCheck(const FaultChange& change) { return FaultInjectionOn ? FaultInjected(change) : 0; }

// A further write that belongs to a change already checked (an append that
// had to be rewritten in place): kept for the power-loss mode, not counted.
void FaultNoted(const FaultChange& change);
inline void FaultNote(const FaultChange& change) {
  if (FaultInjectionOn) FaultNoted(change);
}

// Called on the process's own way out: writes the count for count:PATH and
// lets go of what the power-loss mode kept.
void ReportFaultCount();

// The changes counted so far (for tests of the switch itself).
int64_t FaultOperationCount();
