// The record and input files as the program uses them where a failure is
// not expected: each call ends the run through the run-time error path
// with the file's DOS name. The host layer's own calls return the error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/files/input_file.h"
#include "host/files/record_file.h"
#include "host/files/record_run.h"
#include "util/counted_string.h"

void MustOpenRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
void MustCreateRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Creates a file that must not exist yet (host/record_file.h).
void MustCreateNewRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize);
// Reads one record at the position; fewer bytes than a record is error 100.
void ReadRecord(RecordFile& file, void* record);
// Writes one record at the position; a short write is error 101.
void WriteRecord(RecordFile& file, const void* record);
// Writes count records from record first on, in one call.
void WriteRecordsAt(RecordFile& file, int64_t first, int64_t count, const void* records);
// Writes size bytes at a byte offset inside the file, in one call.
void WriteBytesAt(RecordFile& file, int64_t offset, const void* bytes, size_t size);
// Makes the file's written data durable (fsync).
void FlushRecordFile(RecordFile& file);
// Makes the entries of the file's directory durable.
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
DosDateTime FileTimeStamp(RecordFile& file);

// Whole-record runs (host/record_run.h): how many were read; the record
// number of the first appended; the identity of the open file.
int64_t ReadRecordRun(RecordFile& file, int64_t first, int64_t count, void* records);
int64_t AppendRecordRun(RecordFile& file, const void* records, int64_t count);
FileIdentity IdentityOf(RecordFile& file);
uint64_t BirthOf(RecordFile& file);
int64_t SecondsSinceChange(RecordFile& file);

// Input files (host/input_file.h): bytes read, 0 only at the end.
size_t ReadInputBytes(InputFile& file, char* buffer, size_t count);
void CloseInputFile(InputFile& file);
