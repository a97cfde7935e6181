#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "util/program_exit.h"

int OpenInputFile(InputFile& file, const CountedString& dosName) {
  CloseInputFile(file);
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

size_t ReadInputBytes(InputFile& file, char* buffer, size_t count) {
  for (;;) {
    ssize_t n = read(file.Fd, buffer, count);
    if (n >= 0) return size_t(n);
    if (errno == EINTR) continue;
    RuntimeError(errno == EIO ? DosReadError : DosErrorFromErrno(errno), file.DosName);
  }
}

void CloseInputFile(InputFile& file) {
  if (file.Fd < 0) return;
  int fd = file.Fd;
  file.Fd = -1;
  if (close(fd) != 0 && errno != EINTR) RuntimeError(DosErrorFromErrno(errno), file.DosName);
}
