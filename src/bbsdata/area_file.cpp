/*
 * Reads area records by position from a record file the caller owns, and builds the names of an
 * area's listing files.
 */
#include "bbsdata/area_file.h"

#include "runerror/record_io.h"

void OpenAreaFile(RecordFile& areas, const CountedString& dataPath) {
  MustOpenRecordFile(areas, dataPath + "FAREAS.DAT", AreaRecord::Size);
}

void ReadArea(RecordFile& areas, int32_t n, AreaRecord& area) {
  // An n at or past the count leaves area as it was, while a negative n passes this test and goes
  // on to record 0.
  if (n >= AreaCount(areas)) return;
  SeekRecord(areas, n < 0 ? 0 : n);
  ReadRecord(areas, area.Bytes.data());
}

int32_t AreaCount(RecordFile& areas) { return IsOpen(areas) ? static_cast<int32_t>(RecordCount(areas)) : 0; }

void CloseAreaFile(RecordFile& areas) { CloseQuietly(areas); }

int TryReadAreaRecord(RecordFile& file, int64_t k, AreaRecord& record) {
  SeekRecord(file, k);
  return TryReadRecord(file, record.Bytes.data());
}

CountedString ListingFileName(const AreaRecord& area, const char* extension) {
  return area.ListingPath() + area.ListingName() + extension;
}
