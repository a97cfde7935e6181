#include "host/write_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_error.h"
#include "host/dos_path.h"

int OpensForWriting(const CountedString& dosName) {
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  struct stat st;
  if (::stat(host.Path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  // The DOS read-only attribute holds for root too: no write bit at all.
  if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return DosAccessDenied;
  if (::access(host.Path.c_str(), R_OK | W_OK) != 0) return DosErrorFromErrno(errno);
  return DosOk;
}
