#include "host/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/faults/fault_injection.h"
#include "host/io/fd_io.h"

namespace {

// The temporary's name starts with a dot, so that no directory search of
// the BBS takes it for a file, and holds the process number, so that two
// runs writing the same report do not share one.
std::string TemporaryName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + "." + path.substr(start) + "." + std::to_string(getpid());
}

// Each step tells the fault switch first, so that the crash tests cut the
// write at every one of them.
int Fault(FaultChange change) { return FaultCheck(change) != 0 ? EIO : 0; }

int WriteTemporary(const std::string& temporary, std::string_view bytes) {
  if (int err = Fault({.Kind = FaultChangeKind::Create, .Path = temporary.c_str()})) return err;
  unlink(temporary.c_str());  // left by a run of the same number that was killed
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  size_t done = 0;
  int err = Fault({.Kind = FaultChangeKind::Write, .Fd = fd, .Offset = 0, .Length = int64_t(bytes.size())});
  if (err == 0) err = WriteAllAt(fd, bytes.data(), bytes.size(), 0, done);
  if (err == 0) err = Fault({.Kind = FaultChangeKind::Flush, .Fd = fd});
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}

// The old file's name goes in the same step as the new one takes it; the
// fault switch sees the two halves.
int TakeName(const std::string& temporary, const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (int err = Fault({.Kind = FaultChangeKind::Delete, .Path = path.c_str()})) return err;
  }
  if (int err = Fault({.Kind = FaultChangeKind::Rename, .Path = temporary.c_str(), .NewPath = path.c_str()})) {
    return err;
  }
  return rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int ReplaceHostFile(const std::string& hostPath, std::string_view bytes) {
  std::string temporary = TemporaryName(hostPath);
  int err = WriteTemporary(temporary, bytes);
  if (err == 0) err = TakeName(temporary, hostPath);
  if (err != 0) {
    unlink(temporary.c_str());
    return err;
  }
  std::string directory = HostDirectoryOf(hostPath);
  if (Fault({.Kind = FaultChangeKind::FlushDirectory, .Path = directory.c_str()}) != 0) return 0;
  // Where directories cannot be flushed, the entry is as durable as it gets.
  bool opened = false;
  FsyncDirectory(directory, opened);
  return 0;
}
