/*
 * Each operation on a name resolves it to a host path first and answers a lookup error, or a name
 * wrongly there or missing, before anything changes. The change itself then goes through
 * ChangeEntry, whose descriptor result is of no use here. Free space is asked of the file system
 * directly.
 */
#include "host/files/file_ops.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>

#include "host/faults/dry_run_overlay.h"
#include "host/files/disk_change.h"
#include "host/io/dos_attributes.h"
#include "host/io/dos_error.h"
#include "host/names/dos_path.h"

namespace {

// The largest free space a DOS program is told about.
constexpr int64_t FreeSpaceCap = 2147483647;

int64_t FreeBytes(const std::string& directory) {
  struct statvfs fs;
  if (statvfs(directory.c_str(), &fs) != 0) return -1;
  // Compared by division, as the product could overflow: with 4096-byte fragments the limit is
  // 524287, so 524288 free ones (2147483648 bytes) already give the cap.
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
  int fd = -1;
  return ChangeEntry({.Kind = EntryChange::Rename, .Path = source.Path, .NewPath = &target.Path}, fd);
}

int DeleteDosFile(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  struct stat st;
  // The host lets a read-only file be deleted when its directory is writable, so the refusal has
  // to come from here. When the status cannot be read, the delete goes ahead and reports its own
  // error.
  if (OverlaidStat(host.Path, st) == 0 && RefusalOf(st) != 0) return DosAccessDenied;
  int fd = -1;
  return ChangeEntry({.Kind = EntryChange::Delete, .Path = host.Path}, fd);
}

int MakeDosDirectory(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0) return host.Error;
  if (host.Exists) return DosAccessDenied;
  int fd = -1;
  return ChangeEntry({.Kind = EntryChange::MakeDirectory, .Path = host.Path}, fd);
}

int RemoveDosDirectory(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosPathNotFound;
  int fd = -1;
  return ChangeEntry({.Kind = EntryChange::RemoveDirectory, .Path = host.Path}, fd);
}

int64_t DiskFree(uint8_t driveNumber) {
  if (driveNumber == 0) return FreeBytes(".");
  if (driveNumber > 26) return -1;
  // Drive 3 gives 'A' + 3 - 1 = 'C'; the check above keeps the letter within 'Z'.
  std::string directory = DriveDirectory(char('A' + driveNumber - 1));
  if (directory.empty()) return -1;
  return FreeBytes(directory);
}
