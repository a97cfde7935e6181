// The one place where the host layer changes the disk. Every change first
// asks the fault switch of the crash tests (host/faults/fault_injection.h);
// in a dry run the overlay (host/faults/dry_run_overlay.h) then takes it
// in place of the disk; and a change of a directory's entries keeps the
// directory cache (host/names/dir_cache.h) in step with it. The callers say
// what they change; the system call is made here, once for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A change of a directory's entries, by host path.
enum class EntryChange : uint8_t {
  Create,         // a file created, or an existing one emptied
  CreateNew,      // a file created where nothing is, not even a link
  Delete,         // a file's name removed
  Rename,         // a file's name moved to NewPath, never over a name
  MakeDirectory,  // directories are never overlaid: the run's own are real
  RemoveDirectory,
};

struct EntryChangeOf {
  EntryChange Kind = EntryChange::Create;
  const std::string& Path;
  const std::string* NewPath = nullptr;  // Rename: the new name
  bool Existed = false;                  // Create: the name was there already
};

// Makes the change: 0 or the DOS error. A create leaves its descriptor,
// open for reading and writing, in fd (-1 otherwise).
int ChangeEntry(const EntryChangeOf& change, int& fd);

// A change of an open file's data.
enum class DataChange : uint8_t {
  Write,           // Size bytes from Bytes at Offset
  Truncate,        // the file cut (or grown) to Offset bytes
  Reserve,         // room on disk for the first Offset bytes; the length stays
  Flush,           // the file's data made durable
  FlushDirectory,  // the entries of the file's directory made durable
};

struct DataChangeOf {
  DataChange Kind = DataChange::Write;
  int Fd = -1;
  const std::string& HostPath;
  int64_t Offset = 0;
  const char* Bytes = nullptr;
  size_t Size = 0;
};

// Makes the change: 0 or the DOS error (a failed write, flush or cut is
// 101, as a full disk is).
int ChangeData(const DataChangeOf& change);

// Before size bytes are appended to an open file (the caller writes them,
// as the system finds the end): 0 when the append may go ahead, else the
// DOS error it fails with.
int BeginAppend(int fd, const std::string& hostPath, int64_t size);
