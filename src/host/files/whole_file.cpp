#include "host/files/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/faults/fault_injection.h"
#include "host/io/dos_error.h"
#include "host/io/fd_io.h"
#include "host/names/dir_cache.h"
#include "host/names/dos_path.h"

namespace {

// The temporary: unnamed where the file system has them (nothing is left
// behind by a killed run), else a hidden name that no directory search of
// the BBS or of ZELK shows.
struct Temporary {
  int Fd = -1;
  std::string NamedPath;  // empty for an unnamed one
};

// An unnamed file makes no name to take back; the named one is made the
// way a create makes a name.
int OpenTemporary(const std::string& directory, Temporary& temp) {
  temp.Fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (temp.Fd >= 0) return DosOk;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return DosErrorFromErrno(errno, true);
  std::string name = directory + ".zelk-new-" + std::to_string(getpid());
  if (int injected = FaultCheck({.Kind = FaultChangeKind::Create, .Path = name.c_str()})) return injected;
  temp.Fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (temp.Fd < 0) return DosErrorFromErrno(errno, true);
  temp.NamedPath = name;
  return DosOk;
}

int WriteAndFlush(const Temporary& temp, std::string_view bytes) {
  if (int injected =
          FaultCheck({.Kind = FaultChangeKind::Write, .Fd = temp.Fd, .Offset = 0, .Length = int64_t(bytes.size())})) {
    return injected;
  }
  size_t done = 0;
  if (int err = WriteAllAt(temp.Fd, bytes.data(), bytes.size(), 0, done)) return DosWriteErrorFromErrno(err);
  if (int injected = FaultCheck({.Kind = FaultChangeKind::Flush, .Fd = temp.Fd})) return injected;
  return fsync(temp.Fd) != 0 ? DosWriteErrorFromErrno(errno) : DosOk;
}

// link() fails when the name exists, which makes the create exclusive.
int GiveName(const Temporary& temp, const std::string& path) {
  if (int injected = FaultCheck({.Kind = FaultChangeKind::Create, .Path = path.c_str()})) return injected;
  int linked = temp.NamedPath.empty() ? linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(temp.Fd)).c_str(), AT_FDCWD,
                                               path.c_str(), AT_SYMLINK_FOLLOW)
                                      : link(temp.NamedPath.c_str(), path.c_str());
  return linked == 0 ? DosOk : DosErrorFromErrno(errno, errno == ENOENT);
}

void Discard(Temporary& temp) {
  if (temp.Fd >= 0) close(temp.Fd);
  if (!temp.NamedPath.empty() && FaultCheck({.Kind = FaultChangeKind::Delete, .Path = temp.NamedPath.c_str()}) == 0) {
    unlink(temp.NamedPath.c_str());
  }
  temp = Temporary{};
}

int FlushDirectory(const std::string& directory) {
  if (int injected = FaultCheck({.Kind = FaultChangeKind::FlushDirectory, .Path = directory.c_str()})) {
    return injected;
  }
  bool opened = false;
  int err = FsyncDirectory(directory, opened);
  if (!opened) return DosErrorFromErrno(err, true);
  return err != 0 ? DosWriteErrorFromErrno(err) : DosOk;
}

}  // namespace

int CreateWholeFile(const CountedString& dosName, std::string_view bytes) {
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  // link() refuses only the exact name: a name in another letter case made
  // by another program between this look and the link is not seen.
  if (host.Exists) return DosAccessDenied;
  std::string directory = HostDirectoryOf(host.Path);
  Temporary temp;
  NoteChangeComing(host.Path);
  int err = OpenTemporary(directory, temp);
  if (err == 0) err = WriteAndFlush(temp, bytes);
  if (err == 0) err = GiveName(temp, host.Path);
  Discard(temp);
  if (err != 0) return err;
  NoteFileCreated(host.Path);
  return FlushDirectory(directory);
}
