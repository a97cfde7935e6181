/*
 * Turns each list entry's date into a file time stamp and puts it on the file that the entry's
 * word finds in the directory. Entries are handled one by one, so a bad date, a missing file or a
 * refused change is warned of and the rest still go on.
 */
#include "bulk/list_times.h"

#include "bulk/files_output.h"
#include "host/files/file_time.h"
#include "host/io/dos_error.h"

namespace {

DosDateTime Stamp(const ListDate& date) {
  DosDateTime stamp;
  stamp.Year = int16_t(date.Year);
  stamp.Month = uint16_t(date.Month);
  stamp.Day = uint16_t(date.Day);
  stamp.Hour = uint16_t(date.Hour);
  stamp.Minute = uint16_t(date.Minute);
  stamp.Second = uint16_t(date.Second);
  return stamp;
}

bool SameTime(const DosDateTime& a, const DosDateTime& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute &&
         a.Second == b.Second;
}

std::string LineLabel(const ListedDate& entry) { return "line " + std::to_string(entry.Line) + ": " + entry.Word; }

}  // namespace

int SetListedTimes(const ListDirectory& directory, const std::vector<ListedDate>& dates) {
  int set = 0, failed = 0;
  for (const ListedDate& entry : dates) {
    if (!entry.Date.Valid) {
      Warn(LineLabel(entry) + ": its date is no day from 1980 on; its time is left as it is");
      continue;
    }
    std::string path = ListedFilePath(directory, entry.Word);
    // Only a refused change counts in the result: one invalid date, one missing file and one
    // refusal return 1.
    if (path.empty()) {
      Warn(LineLabel(entry) + " is not in the list's directory; no time set");
      continue;
    }
    DosDateTime wanted = Stamp(entry.Date), now;
    // When the present time cannot be read, the change is tried anyway. An equal time is skipped
    // silently and not counted as set.
    if (HostFileTime(path, now) && SameTime(now, wanted)) continue;
    if (int err = SetHostFileTime(path, wanted)) {
      Warn(LineLabel(entry) + ": cannot set the time of " + path + ": " + DosErrorMeaning(err));
      ++failed;
      continue;
    }
    ++set;
  }
  Warn(std::to_string(set) + (set == 1 ? " file's time" : " files' times") + " set from the list's dates");
  return failed;
}
