#include "bbsdata/listing_records.h"

void ReadFileRecord(RecordFile& file, int64_t k, FileRecord& record) {
  SeekRecord(file, k);
  ReadRecord(file, record.Bytes.data());
}

void WriteFileRecord(RecordFile& file, int64_t k, const FileRecord& record) {
  SeekRecord(file, k);
  WriteRecord(file, record.Bytes.data());
}

int64_t AppendFileRecord(RecordFile& file, const FileRecord& record) {
  int64_t k = RecordCount(file);
  WriteFileRecord(file, k, record);
  return k;
}

void ReadExtDescRecord(RecordFile& file, int64_t k, ExtDescRecord& record) {
  SeekRecord(file, k);
  ReadRecord(file, record.Bytes.data());
}

void WriteExtDescRecord(RecordFile& file, int64_t k, const ExtDescRecord& record) {
  SeekRecord(file, k);
  WriteRecord(file, record.Bytes.data());
}

int64_t AppendExtDescRecord(RecordFile& file, const ExtDescRecord& record) {
  int64_t k = RecordCount(file);
  WriteExtDescRecord(file, k, record);
  return k;
}
