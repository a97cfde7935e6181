// Record files: the DOS typed and untyped files that the BBS's data live in.
// A file is opened with a record size; positions and counts are in records.
// Every call that can fail returns 0 or the DOS error number; the forms
// that end the run on a failure are in runerror/record_io.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/process/system.h"
#include "util/counted_string.h"

struct RecordFile {
  int Fd = -1;
  uint32_t RecordSize = 1;
  int64_t Position = 0;   // next record to read or write
  CountedString DosName;  // the name as the program gave it, for reports
  std::string HostPath;
  // What is known of the file without asking the system again: the length
  // of a file this program created (no other program knows of it yet),
  // kept up to date by its own writes; for an opened file, the length and
  // time stamp seen by the open, which FileLengthBytes and FileTimeStamp
  // answer with until the first read or write.
  bool Created = false;
  bool Ordinary = false;  // a regular file whose name does not start with a dot
  bool OpenStatFresh = false;
  int64_t KnownLength = 0;
  int64_t OpenedMtime = 0;
  // The runs of records this program appended through this open (first
  // record, count): what another program may be waiting on is never among
  // them.
  std::vector<std::pair<int64_t, int64_t>> Appended;
};

// Opens an existing file for reading and writing. A read-only file (no
// write bits, whoever runs the program) fails with 5.
int OpenRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Creates a file new (an existing one is emptied) for reading and writing.
int CreateRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Creates a file that must not exist yet, in any letter case: a file, a
// directory or a symbolic link (one that leads nowhere too) in the way
// fails with 5, and nothing outside the name's directory is ever created.
int CreateNewRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Opens one of the program's own temporaries: only a regular file under the
// name itself; a symbolic link, a device or a directory fails with 5.
int OpenOwnRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Makes sure the first bytes of the file have room on disk, so that
// writing them later cannot fail for want of space; the length stays.
// Where the file system cannot reserve ahead, nothing is done.
int TryReserveSpace(RecordFile& file, int64_t bytes);

// Opens an existing file for reading only, for programs that must not change
// the BBS's files (the listing viewer). A directory fails with 5.
int OpenRecordFileForReading(RecordFile& file, const CountedString& dosName, uint32_t recordSize);

bool IsOpen(const RecordFile& file);
// True when the open file is one a directory search would find: a regular
// file, not hidden.
bool IsOrdinaryFile(const RecordFile& file);
void SeekRecord(RecordFile& file, int64_t record);
// Reads one record at the position: 0, or the DOS error (100 when the file
// ends inside the record). The position moves on only after a whole record.
int TryReadRecord(RecordFile& file, void* record);
// Writes one record at the position; a short write is error 101.
int TryWriteRecord(RecordFile& file, const void* record);
// Writes count records from record first on, in one call.
int TryWriteRecordsAt(RecordFile& file, int64_t first, int64_t count, const void* records);
// Writes size bytes at a byte offset inside the file, in one call.
int TryWriteBytesAt(RecordFile& file, int64_t offset, const void* bytes, size_t size);
// Makes the file's written data durable (fsync); a failure is error 101.
int TryFlushRecordFile(RecordFile& file);
// Makes the directory entries of the file's directory durable, so that a
// file just created survives a power loss; a failure is error 101.
int TryFlushDirectoryOf(RecordFile& file);
// File length divided by the record size, rounded down.
int TryRecordCount(RecordFile& file, int64_t& count);
int TryFileLengthBytes(RecordFile& file, int64_t& bytes);
// Cuts the file at the current position.
int TryTruncateAtPosition(RecordFile& file);
// Closes the file; it counts as closed whatever the result.
int TryCloseRecordFile(RecordFile& file);
// Closes and ignores any error; a file that is not open is left alone.
void CloseQuietly(RecordFile& file);

int TryFileTimeStamp(RecordFile& file, DosDateTime& stamp);
