/*
 * Wraps the host layer's record and input file calls, which return an error number, so that a
 * failure ends the run instead of reaching the caller. Each wrapper hands the returned number to
 * Check together with the file's DOS name, and Check leaves through RuntimeError unless the number
 * is 0. A caller therefore gets a result only from a call that succeeded. Code that wants to
 * handle a failure itself has to use the Try calls directly.
 */
#include "runerror/record_io.h"

#include <algorithm>

#include "runerror/runtime_error.h"

namespace {

// RuntimeError picks up errno as its first step to explain the failure on standard error. Nothing
// that could change errno may be put between the failed call and this one.
void Check(int err, const CountedString& dosName) {
  if (err != 0) RuntimeError(err, dosName);
}

}  // namespace

void MustOpenRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  // The open and create calls report the name they were given; the calls on an open file take it
  // from file.DosName.
  Check(OpenRecordFile(file, dosName, recordSize), dosName);
}

void MustCreateRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  Check(CreateRecordFile(file, dosName, recordSize), dosName);
}

void MustCreateNewRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  Check(CreateNewRecordFile(file, dosName, recordSize), dosName);
}

void ReadRecord(RecordFile& file, void* record) { Check(TryReadRecord(file, record), file.DosName); }

void WriteRecord(RecordFile& file, const void* record) { Check(TryWriteRecord(file, record), file.DosName); }

void WriteRecordsAt(RecordFile& file, int64_t first, int64_t count, const void* records) {
  Check(TryWriteRecordsAt(file, first, count, records), file.DosName);
}

void WriteBytesAt(RecordFile& file, int64_t offset, const void* bytes, size_t size) {
  Check(TryWriteBytesAt(file, offset, bytes, size), file.DosName);
}

// What a host call that can fail answers about the file, or the end of
// the run with the file's name.
template <typename Value, typename Call>
Value Answer(RecordFile& file, Call call) {
  // Starts from a zero value that the call fills in through its second argument; it is returned
  // only when the call answered 0.
  Value value{};
  Check(call(file, value), file.DosName);
  return value;
}

void FlushRecordFile(RecordFile& file) { Check(TryFlushRecordFile(file), file.DosName); }

void FlushDirectoryOf(RecordFile& file) { Check(TryFlushDirectoryOf(file), file.DosName); }

// The value type is written out because it cannot be deduced from the arguments; the type of the
// call can.
int64_t RecordCount(RecordFile& file) { return Answer<int64_t>(file, TryRecordCount); }

int64_t FileLengthBytes(RecordFile& file) { return Answer<int64_t>(file, TryFileLengthBytes); }

int32_t DosFileLength(RecordFile& file) {
  // The cap has to come before the cast: 3000000000 bytes gives 2147483647, where the cast alone
  // would give -1294967296.
  return static_cast<int32_t>(std::min<int64_t>(FileLengthBytes(file), INT32_MAX));
}

void TruncateAtPosition(RecordFile& file) { Check(TryTruncateAtPosition(file), file.DosName); }

void CloseRecordFile(RecordFile& file) { Check(TryCloseRecordFile(file), file.DosName); }

DosDateTime FileTimeStamp(RecordFile& file) {
  DosDateTime stamp;
  Check(TryFileTimeStamp(file, stamp), file.DosName);
  return stamp;
}

int64_t ReadRecordRun(RecordFile& file, int64_t first, int64_t count, void* records) {
  int64_t read = 0;
  Check(TryReadRecordRun(file, first, count, records, read), file.DosName);
  return read;
}

int64_t AppendRecordRun(RecordFile& file, const void* records, int64_t count) {
  int64_t firstRecord = 0;
  Check(TryAppendRecordRun(file, records, count, firstRecord), file.DosName);
  return firstRecord;
}

FileIdentity IdentityOf(RecordFile& file) {
  FileIdentity id;
  Check(TryIdentityOf(file, id), file.DosName);
  return id;
}

int64_t SecondsSinceChange(RecordFile& file) { return Answer<int64_t>(file, TrySecondsSinceChange); }

uint64_t BirthOf(RecordFile& file) { return Answer<uint64_t>(file, TryBirthOf); }

size_t ReadInputBytes(InputFile& file, char* buffer, size_t count) {
  size_t read = 0;
  Check(TryReadInputBytes(file, buffer, count, read), file.DosName);
  return read;
}

void CloseInputFile(InputFile& file) { Check(TryCloseInputFile(file), file.DosName); }
