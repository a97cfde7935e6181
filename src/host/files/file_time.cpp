/*
 * Converts between a host file's modification time and a local date and time; both directions act
 * on a link itself, not on its target.
 */
#include "host/files/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "host/io/dos_error.h"

int SetHostFileTime(const std::string& hostPath, const DosDateTime& local) {
  struct tm when {};
  when.tm_year = local.Year - 1900;
  when.tm_mon = local.Month - 1;
  when.tm_mday = local.Day;
  when.tm_hour = local.Hour;
  when.tm_min = local.Minute;
  when.tm_sec = local.Second;
  when.tm_isdst = -1;  // summer time as the zone has it on that day
  // Fields out of range are carried over, not refused: 31 April becomes 1 May. The result -1
  // counts as failure.
  time_t seconds = mktime(&when);
  if (seconds == time_t(-1)) return DosAccessDenied;
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return DosErrorFromErrno(errno);
  return 0;
}

bool HostFileTime(const std::string& hostPath, DosDateTime& local) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) return false;
  local = LocalDateTime(st.st_mtime);
  return true;
}
