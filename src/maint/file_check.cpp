#include "maint/file_check.h"

#include "bbsdata/config.h"
#include "host/record_file.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "util/calendar.h"
#include "util/paths.h"

namespace {

constexpr int32_t BytesPerKb = 1024;

void CheckOffline(FileRecord& record, const CountedString& name) {
  uint8_t flags = record.Flags();
  if (FileExists(name)) {
    flags = static_cast<uint8_t>(flags & ~FlagOffline);
  } else {
    flags = static_cast<uint8_t>(flags | FlagOffline);
  }
  record.SetFlags(flags);
}

void CheckDate(FileRecord& record, RecordFile& file) {
  DosDateTime stamp = FileTimeStamp(file);
  record.SetFileDate(ToEpochSeconds(stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute,
                                    stamp.Second));
}

// The cost is counted in whole kilobytes per point, in the listing's signed
// 32-bit arithmetic; the field keeps the low 16 bits.
void CheckPoints(FileRecord& record, int32_t length) {
  int32_t kbPerPoint = Config.KbPerPoint();
  if (kbPerPoint == 0) return;
  int32_t points = (length / BytesPerKb) / kbPerPoint;
  record.SetPoints(static_cast<uint16_t>(points));
}

}  // namespace

void CheckFile() {
  FileRecord& record = State.CurrentFile;
  CountedString name = State.CurrentArea.FilePath() + record.Name();
  if (Options.CheckOffline) CheckOffline(record, name);
  if (!Options.CheckDates && !Options.CheckSizes && !Options.CheckPoints) return;

  // Opened for reading and writing as the BBS itself would: a read-only or
  // locked file is passed over and keeps its listed values.
  RecordFile file;
  if (OpenRecordFile(file, name, 1) != 0) return;
  if (Options.CheckDates) CheckDate(record, file);
  int32_t length = static_cast<int32_t>(FileLengthBytes(file));
  if (Options.CheckSizes) record.SetFileSize(length);
  if (Options.CheckPoints) CheckPoints(record, length);
  CloseRecordFile(file);
}
