// Record files: the DOS typed and untyped files that the BBS's data live in.
// A file is opened with a record size; positions and counts are in records.
// Functions returning int give 0 or a DOS error number and are used where a
// failure is expected and passed over; the others end the run through the
// run-time error path on failure.
#pragma once

#include <cstdint>
#include <string>

#include "util/counted_string.h"

struct RecordFile {
  int Fd = -1;
  uint32_t RecordSize = 1;
  int64_t Position = 0;     // next record to read or write
  CountedString DosName;    // the name as the program gave it, for reports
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
};

// The open mode the BBS logic chose (0x42 with the sharing service, 0x02
// without). The host always lets other processes read and write the files
// this program holds open, so the value only documents the choice.
extern uint8_t FileOpenMode;

// Opens an existing file for reading and writing. A read-only file (no
// write bits, whoever runs the program) fails with 5.
int OpenRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Creates a file new (an existing one is emptied) for reading and writing.
int CreateRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);

// Opens an existing file for reading only, for programs that must not change
// the BBS's files (the listing viewer). A directory fails with 5.
int OpenRecordFileForReading(RecordFile& file, const CountedString& dosName, uint32_t recordSize);

void MustOpenRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
void MustCreateRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);

bool IsOpen(const RecordFile& file);
// True when the open file is one a directory search would find: a regular
// file, not hidden.
bool IsOrdinaryFile(const RecordFile& file);
void SeekRecord(RecordFile& file, int64_t record);
// Reads one record at the position; fewer bytes than a record is error 100.
void ReadRecord(RecordFile& file, void* record);
// The same without ending the run: 0, or the DOS error (100 when the file
// ends inside the record). The position moves on only after a whole record.
int TryReadRecord(RecordFile& file, void* record);
// Writes one record at the position; a short write is error 101.
void WriteRecord(RecordFile& file, const void* record);
// Writes count records from record first on, in one call; a failure ends
// the run as for WriteRecord.
void WriteRecordsAt(RecordFile& file, int64_t first, int64_t count, const void* records);
// Makes the file's written data durable (fsync); a failure is error 101.
void FlushRecordFile(RecordFile& file);
// Makes the directory entries of the file's directory durable, so that a
// file just created survives a power loss; a failure is error 101.
void FlushDirectoryOf(RecordFile& file);
// File length divided by the record size, rounded down.
int64_t RecordCount(RecordFile& file);
int64_t FileLengthBytes(RecordFile& file);
// The length as the 32-bit DOS call reports it: capped at 2147483647, like
// the free space, so that a file of 2 GiB or more never shows as negative.
int32_t DosFileLength(RecordFile& file);
// Cuts the file at the current position.
void TruncateAtPosition(RecordFile& file);
void CloseRecordFile(RecordFile& file);
// Closes and ignores any error; a file that is not open is left alone.
void CloseQuietly(RecordFile& file);

// A DOS directory time stamp, unpacked: local time, seconds even.
struct DosDateTime {
  int16_t Year = 0;
  uint16_t Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
DosDateTime FileTimeStamp(RecordFile& file);
