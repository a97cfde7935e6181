#include "maint/file_check.h"

#include "bbsdata/area_files.h"
#include "bbsdata/config.h"
#include "host/files/matching_files.h"
#include "host/process/system.h"
#include "runerror/record_io.h"

namespace {

void SetOffline(FileRecord& record, bool offline, ChangeCounts& counts) {
  uint8_t flags = record.Flags();
  if (((flags & FlagOffline) != 0) == offline) return;
  record.SetFlags(static_cast<uint8_t>(offline ? flags | FlagOffline : flags & ~FlagOffline));
  ++(offline ? counts.Offline : counts.Online);
}

void CheckDate(FileRecord& record, RecordFile& file, ChangeCounts& counts) {
  uint32_t date = StampSeconds(FileTimeStamp(file));
  if (record.FileDate() == date) return;
  record.SetFileDate(date);
  ++counts.Date;
}

void CheckSize(FileRecord& record, int32_t length, ChangeCounts& counts) {
  if (record.FileSize() == length) return;
  record.SetFileSize(length);
  ++counts.Size;
}

void CheckPoints(FileRecord& record, int32_t length, uint16_t kbPerPoint, ChangeCounts& counts) {
  uint16_t points = 0;
  if (!PointsForLength(length, kbPerPoint, points) || record.Points() == points) return;
  record.SetPoints(points);
  ++counts.Points;
}

}  // namespace

void CheckFile(AreaContext& area) {
  FileRecord& record = area.CurrentFile;
  ChangeCounts& counts = area.Outcome.Changed;
  const RunOptions& options = area.Run.Options;
  CountedString name = area.Files.CurrentArea.FilePath() + record.Name();
  bool others = options.CheckDates || options.CheckSizes || options.CheckPoints;

  // Opened for reading and writing as the BBS itself would: a read-only or
  // locked file is passed over and keeps its listed values.
  RecordFile file;
  bool opened = others && OpenRecordFile(file, name, 1) == 0;
  // A file that opened is on disk; only one that did not needs the directory
  // search, which also finds read-only files.
  if (options.CheckOffline) {
    SetOffline(record, !(opened && IsOrdinaryFile(file)) && !FileExists(name), counts);
  }
  if (!opened) return;
  if (options.CheckDates) CheckDate(record, file, counts);
  int32_t length = DosFileLength(file);
  if (options.CheckSizes) CheckSize(record, length, counts);
  if (options.CheckPoints) CheckPoints(record, length, area.Run.Config.KbPerPoint(), counts);
  CloseRecordFile(file);
}
