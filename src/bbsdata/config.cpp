/*
 * Loads the configuration and archiver records, each from record 0 of a file opened and closed
 * within the call, and works out a file's points.
 */
#include "bbsdata/config.h"

#include "bbsdata/archive_table.h"
#include "runerror/record_io.h"
#include "util/dos_path_parts.h"

int ReadArchiverTable(const CountedString& dataPath, ArchiverTableRecord& table) {
  RecordFile file;
  CountedString name = AddBackslash(dataPath) + "ARCHIVE.DAT";
  // A failed open returns before the read, so table keeps its former contents.
  if (int err = OpenRecordFile(file, name, ArchiverTableRecord::Size)) return err;
  SeekRecord(file, 0);
  ReadRecord(file, table.Bytes.data());
  CloseRecordFile(file);
  return 0;
}

void ReadConfigRecord(const CountedString& bbsDirectory, ConfigRecord& config) {
  RecordFile file;
  MustOpenRecordFile(file, bbsDirectory + "CONFIG.KS", ConfigRecord::Size);
  SeekRecord(file, 0);
  ReadRecord(file, config.Bytes.data());
  CloseRecordFile(file);
}

bool PointsForLength(int32_t length, uint16_t kbPerPoint, uint16_t& points) {
  constexpr int32_t BytesPerKb = 1024;
  if (kbPerPoint == 0) return false;
  // Both divisions drop the remainder: 5000 bytes at 2 KB a point give 4 / 2 = 2 points.
  points = static_cast<uint16_t>((length / BytesPerKb) / int32_t(kbPerPoint));
  return true;
}
