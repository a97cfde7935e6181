/*
 * Opens a DOS-named file for reading, reads it and closes it, with the descriptor in InputFile as
 * the shared state: -1 means closed.
 */
#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_error.h"
#include "host/dos_path.h"

int OpenInputFile(InputFile& file, const CountedString& dosName) {
  if (file.Fd >= 0) close(file.Fd);  // read only: nothing of it can be lost
  // Cleared before anything can fail, so a failed open leaves the file closed.
  file.Fd = -1;
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  int fd = open(host.Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // DOS opens no directory as a file
    close(fd);
    return DosAccessDenied;
  }
  file.Fd = fd;
  file.DosName = dosName;
  return DosOk;
}

// got may be less than count; 0 for a nonzero count is the end of the file.
int TryReadInputBytes(InputFile& file, char* buffer, size_t count, size_t& got) {
  for (;;) {
    ssize_t n = read(file.Fd, buffer, count);
    if (n >= 0) {
      got = size_t(n);
      return DosOk;
    }
    if (errno == EINTR) continue;
    return DosErrorFromErrno(errno);
  }
}

int TryCloseInputFile(InputFile& file) {
  if (file.Fd < 0) return DosOk;
  int fd = file.Fd;
  // Forgotten first, because Linux frees the descriptor even when close() reports EINTR.
  file.Fd = -1;
  return close(fd) != 0 && errno != EINTR ? DosErrorFromErrno(errno) : DosOk;
}
