#include "bbsdata/area_file.h"

#include "bbsdata/config.h"
#include "runerror/record_io.h"

namespace {
RecordFile AreaFile;
}

void OpenAreaFile() {
  MustOpenRecordFile(AreaFile, Config.DataPath() + "FAREAS.DAT", AreaRecord::Size);
}

void ReadArea(int32_t n, AreaRecord& area) {
  if (n >= AreaCount()) return;
  SeekRecord(AreaFile, n < 0 ? 0 : n);
  ReadRecord(AreaFile, area.Bytes.data());
}

int32_t AreaCount() { return IsOpen(AreaFile) ? static_cast<int32_t>(RecordCount(AreaFile)) : 0; }

void CloseAreaFile() { CloseQuietly(AreaFile); }

int TryReadAreaRecord(RecordFile& file, int64_t k, AreaRecord& record) {
  SeekRecord(file, k);
  return TryReadRecord(file, record.Bytes.data());
}

CountedString ListingFileName(const AreaRecord& area, const char* extension) {
  return area.ListingPath() + area.ListingName() + extension;
}
