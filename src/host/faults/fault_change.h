// What a change to the disk is about to do, as the host calls tell the fault
// switch (host/fault_injection.h).
#pragma once

#include <cstdint>

// What a change is about to do, so that the power-loss mode can keep what it
// needs to take the change back.
enum class FaultChangeKind : uint8_t {
  Write,            // Fd, Offset, Length: bytes written in place
  Append,           // Fd, Length: bytes written at the end, wherever it is
  Truncate,         // Fd, Offset: the file cut (or grown) to that length
  Flush,            // Fd: the file's data made durable
  Create,           // Path: a file created, or an existing one emptied
  Delete,           // Path: a file's name removed
  Rename,           // Path to NewPath; a file at NewPath is replaced
  MakeDirectory,    // Path
  RemoveDirectory,  // Path
  FlushDirectory,   // Path: a directory whose entries are made durable
};

struct FaultChange {
  FaultChangeKind Kind = FaultChangeKind::Write;
  int Fd = -1;
  int64_t Offset = 0;
  int64_t Length = 0;
  const char* Path = nullptr;
  const char* NewPath = nullptr;
};
