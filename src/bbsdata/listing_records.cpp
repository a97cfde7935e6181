/*
 * Reads and writes whole listing and description records by number; each call seeks first, so it
 * does not depend on where an earlier one left the file.
 */
#include "bbsdata/listing_records.h"

#include "runerror/record_io.h"

namespace {

// Every access goes through the one work copy of its kind, by position.
template <typename Record>
void ReadAt(RecordFile& file, int64_t k, Record& record) {
  // No size is passed here, so the file must have been opened with this record type's size;
  // FileRecord 2 then starts at byte 290.
  SeekRecord(file, k);
  ReadRecord(file, record.Bytes.data());
}

template <typename Record>
void WriteAt(RecordFile& file, int64_t k, const Record& record) {
  // All bytes go out, uninterpreted ones included, so the record should hold what was read.
  SeekRecord(file, k);
  WriteRecord(file, record.Bytes.data());
}

template <typename Record>
int TryReadAt(RecordFile& file, int64_t k, Record& record) {
  SeekRecord(file, k);
  return TryReadRecord(file, record.Bytes.data());
}

}  // namespace

void ReadFileRecord(RecordFile& file, int64_t k, FileRecord& record) { ReadAt(file, k, record); }
void WriteFileRecord(RecordFile& file, int64_t k, const FileRecord& record) { WriteAt(file, k, record); }

void ReadExtDescRecord(RecordFile& file, int64_t k, ExtDescRecord& record) { ReadAt(file, k, record); }
void WriteExtDescRecord(RecordFile& file, int64_t k, const ExtDescRecord& record) { WriteAt(file, k, record); }

int TryReadFileRecord(RecordFile& file, int64_t k, FileRecord& record) { return TryReadAt(file, k, record); }
int TryReadExtDescRecord(RecordFile& file, int64_t k, ExtDescRecord& record) { return TryReadAt(file, k, record); }
