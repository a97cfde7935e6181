#include "host/replace_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/fault_injection.h"
#include "host/fd_io.h"

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The temporary's name starts with a dot: no directory search of the BBS
// takes it for a file.
std::string TemporaryPattern(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + "." + path.substr(start) + ".XXXXXX";
}

// The mode a file created by open with 0666 would get.
mode_t CreatedMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int WriteAndFlush(int fd, std::string_view bytes) {
  size_t done = 0;
  if (int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0, done)) return err;
  if (fchmod(fd, CreatedMode()) != 0) return errno;
  if (FaultCheck({.Kind = FaultChangeKind::Flush, .Fd = fd}) != 0) return EIO;
  return fsync(fd) == 0 ? 0 : errno;
}

void FlushDirectory(const std::string& directory) {
  FaultNote({.Kind = FaultChangeKind::FlushDirectory, .Path = directory.c_str()});
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // where directories cannot be flushed, the entry is as durable as it gets
  close(fd);
}

}  // namespace

int ReplaceHostFile(const std::string& hostPath, std::string_view bytes) {
  std::string temporary = TemporaryPattern(hostPath);
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int err = WriteAndFlush(fd, bytes);
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && FaultCheck({.Kind = FaultChangeKind::Rename, .Path = temporary.c_str(),
                              .NewPath = hostPath.c_str()}) != 0) {
    err = EIO;
  }
  if (err == 0 && rename(temporary.c_str(), hostPath.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temporary.c_str());
    return err;
  }
  FlushDirectory(DirectoryOf(hostPath));
  return 0;
}
