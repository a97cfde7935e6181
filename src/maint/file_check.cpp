/*
 * Compares one listing record with its file on disk and corrects the fields the options name.
 * CheckFile opens the file at most once, settles the offline flag first, then hands the open file
 * or its length to the helpers. Each helper writes only a value that differs and notes it in
 * FileCheckChanges, which CountFileCheckChanges later adds to the area's totals.
 */
#include "maint/file_check.h"

#include "bbsdata/area_files.h"
#include "bbsdata/config.h"
#include "host/files/matching_files.h"
#include "host/process/system.h"
#include "runerror/record_io.h"

namespace {

void SetOffline(FileRecord& record, bool offline, FileCheckChanges& changes) {
  uint8_t flags = record.Flags();
  // A flag already right is left alone, so one check reports at most one of Offline and Online.
  if (((flags & FlagOffline) != 0) == offline) return;
  record.SetFlags(static_cast<uint8_t>(offline ? flags | FlagOffline : flags & ~FlagOffline));
  (offline ? changes.Offline : changes.Online) = true;
}

void CheckDate(FileRecord& record, RecordFile& file, FileCheckChanges& changes) {
  uint32_t date = StampSeconds(FileTimeStamp(file));
  if (record.FileDate() == date) return;
  record.SetFileDate(date);
  changes.Date = true;
}

void CheckSize(FileRecord& record, int32_t length, FileCheckChanges& changes) {
  if (record.FileSize() == length) return;
  record.SetFileSize(length);
  changes.Size = true;
}

void CheckPoints(FileRecord& record, int32_t length, uint16_t kbPerPoint, FileCheckChanges& changes) {
  uint16_t points = 0;
  // When PointsForLength gives false the record keeps its points; the 0 above is never stored in
  // its place.
  if (!PointsForLength(length, kbPerPoint, points) || record.Points() == points) return;
  record.SetPoints(points);
  changes.Points = true;
}

}  // namespace

FileCheckChanges CheckFile(const AreaContext& area, FileRecord& record) {
  FileCheckChanges changes;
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
    // With only the offline check asked for, nothing was opened and the directory search alone
    // decides.
    SetOffline(record, !(opened && IsOrdinaryFile(file)) && !FileExists(name), changes);
  }
  // The offline change, if there was one, is still returned here.
  if (!opened) return changes;
  if (options.CheckDates) CheckDate(record, file, changes);
  int32_t length = DosFileLength(file);
  if (options.CheckSizes) CheckSize(record, length, changes);
  if (options.CheckPoints) CheckPoints(record, length, area.Run.Config.KbPerPoint(), changes);
  CloseRecordFile(file);
  return changes;
}

void CountFileCheckChanges(ChangeCounts& counts, const FileCheckChanges& changes) {
  // Each bool adds 0 or 1, so the totals count records.
  counts.Offline += changes.Offline;
  counts.Online += changes.Online;
  counts.Size += changes.Size;
  counts.Date += changes.Date;
  counts.Points += changes.Points;
}
