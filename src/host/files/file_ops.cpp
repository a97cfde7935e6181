#include "host/files/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/faults/dry_run_overlay.h"
#include "host/faults/fault_injection.h"
#include "host/io/dos_attributes.h"
#include "host/io/dos_error.h"
#include "host/names/dir_cache.h"
#include "host/names/dos_path.h"

namespace {

// The largest free space a DOS program is told about.
constexpr int64_t FreeSpaceCap = 2147483647;

// Renames without replacing an existing target; where the file system has
// no such rename, the target was checked just before.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int64_t FreeBytes(const std::string& directory) {
  struct statvfs fs;
  if (statvfs(directory.c_str(), &fs) != 0) return -1;
  if (fs.f_frsize != 0 && fs.f_bavail > uint64_t(FreeSpaceCap) / fs.f_frsize) return FreeSpaceCap;
  return std::min<int64_t>(int64_t(fs.f_bavail * fs.f_frsize), FreeSpaceCap);
}

}  // namespace

int RenameDosFile(const CountedString& from, const CountedString& to) {
  HostPathResult source = ResolveDosPath(from);
  if (source.Error != 0) return source.Error;
  if (!source.Exists) return DosFileNotFound;
  HostPathResult target = ResolveDosPath(to);
  if (target.Error != 0) return target.Error;
  if (target.Exists) return DosAccessDenied;  // in whatever letter case
  if (int injected = FaultCheck({.Kind = FaultChangeKind::Rename, .Path = source.Path.c_str(),
                                 .NewPath = target.Path.c_str()})) {
    return injected;
  }
  if (OverlayOn) return OverlayRename(source.Path, target.Path);
  NoteChangeComing(source.Path);
  NoteChangeComing(target.Path);
  if (int err = RenameNoReplace(source.Path, target.Path)) return DosErrorFromErrno(err);
  NoteFileDeleted(source.Path);
  NoteFileCreated(target.Path);
  return DosOk;
}

int DeleteDosFile(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  struct stat st;
  if (OverlaidStat(host.Path, st) == 0 && RefusalOf(st) != 0) return DosAccessDenied;
  if (int injected = FaultCheck({.Kind = FaultChangeKind::Delete, .Path = host.Path.c_str()})) return injected;
  if (OverlayOn) return OverlayDelete(host.Path);
  NoteChangeComing(host.Path);
  if (unlink(host.Path.c_str()) != 0) return DosErrorFromErrno(errno);
  NoteFileDeleted(host.Path);
  return DosOk;
}

int MakeDosDirectory(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0) return host.Error;
  if (host.Exists) return DosAccessDenied;
  if (int injected = FaultCheck({.Kind = FaultChangeKind::MakeDirectory, .Path = host.Path.c_str()})) {
    return injected;
  }
  NoteChangeComing(host.Path);
  if (mkdir(host.Path.c_str(), 0777) != 0) return DosErrorFromErrno(errno, errno == ENOENT);
  NoteFileCreated(host.Path);
  return DosOk;
}

int RemoveDosDirectory(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosPathNotFound;
  if (int injected = FaultCheck({.Kind = FaultChangeKind::RemoveDirectory, .Path = host.Path.c_str()})) {
    return injected;
  }
  NoteChangeComing(host.Path);
  if (rmdir(host.Path.c_str()) != 0) return DosErrorFromErrno(errno, true);
  NoteFileDeleted(host.Path);
  return DosOk;
}

int64_t DiskFree(uint8_t driveNumber) {
  if (driveNumber == 0) return FreeBytes(".");
  if (driveNumber > 26) return -1;
  std::string directory = DriveDirectory(char('A' + driveNumber - 1));
  if (directory.empty()) return -1;
  return FreeBytes(directory);
}
