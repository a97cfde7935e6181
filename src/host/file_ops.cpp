#include "host/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/dir_cache.h"
#include "host/dos_attributes.h"
#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/dry_run_overlay.h"
#include "host/fault_injection.h"
#include "util/text.h"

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

bool HasWildcards(std::string_view name) { return name.find_first_of("?*") != std::string_view::npos; }

// The upper-cased name a pattern without wildcards matches. A dot with no
// extension after it goes, as the open drops it, so that a host name
// ending in a dot, which the open cannot reach, is not found either.
std::vector<std::string> PlainNameKeys(std::string_view name) {
  size_t dot = name.find('.');
  if (dot != std::string_view::npos && dot > 0 && dot + 1 == name.size()) name.remove_suffix(1);
  return {UpperAscii(name)};
}

// The upper-cased names a pattern with one '?' and no '*' can match: the
// '?' as every character a host name may hold there, and as nothing when it
// ends its part. A few hundred hash lookups instead of a look at every file
// of a directory that many areas may share (FILES.BB? in each of them).
bool OneCharacterKeys(std::string_view pattern, std::vector<std::string>& keys) {
  size_t mark = pattern.find('?');
  if (pattern.find('*') != std::string_view::npos || pattern.find('?', mark + 1) != std::string_view::npos) {
    return false;
  }
  std::string upper = UpperAscii(pattern);
  auto add = [&](const std::string& name) {
    for (std::string& key : PlainNameKeys(name)) keys.push_back(std::move(key));
  };
  for (int ch = 1; ch < 256; ++ch) {
    if (ch == '/' || ch == '.' || (ch >= 'a' && ch <= 'z')) continue;
    upper[mark] = char(ch);
    add(upper);
  }
  bool endsPart = mark + 1 == pattern.size() || pattern[mark + 1] == '.';
  if (endsPart) add(std::string(pattern.substr(0, mark)) + std::string(pattern.substr(mark + 1)));
  return true;
}

// Another program may have renamed or deleted a file since the cache last
// looked; a plain name is therefore confirmed on disk, which costs one stat.
// Returns true when a name was not there, after the cache has looked again.
bool DropVanished(const std::string& directory, std::vector<std::string>& names) {
  bool vanished = false;
  std::erase_if(names, [&](const std::string& name) {
    std::string path = directory + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return !S_ISREG(st.st_mode);
    if (errno == ENOENT) NoteNameMissing(path);
    vanished = true;
    return true;
  });
  return vanished;
}

// The candidate host names of a directory search, before the pattern test.
// A wildcard search checks the directory for changes first; a plain name is
// looked up in the cache and confirmed, and asked for once more when the
// cache's spelling was gone (a file renamed in letter case only is there).
int DiskCandidates(const std::string& directory, std::string_view pattern, std::vector<std::string>& keys,
                   std::vector<std::string>& names) {
  if (HasWildcards(pattern)) {
    if (OneCharacterKeys(pattern, keys)) return CachedFilesNamedChecked(directory, keys, names);
    return CachedFiles(directory, names);
  }
  keys = PlainNameKeys(pattern);
  int err = CachedFilesNamed(directory, keys, names);
  if (err == 0 && DropVanished(directory, names) && (err = CachedFilesNamed(directory, keys, names)) == 0) {
    DropVanished(directory, names);
  }
  return err;
}

// In a dry run, the names as the run has left them.
int Candidates(const std::string& directory, std::string_view pattern, std::vector<std::string>& names) {
  std::vector<std::string> keys;
  int err = DiskCandidates(directory, pattern, keys, names);
  if (err == 0 && OverlayOn) OverlayNames(directory, keys.empty() ? nullptr : &keys, names);
  return err;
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

int FindFiles(const CountedString& pattern, std::vector<CountedString>& names) {
  names.clear();
  HostDirectoryResult where = ResolveDosDirectory(pattern);
  if (where.Error != 0) return where.Error;
  if (where.LastComponent.empty()) return DosNoMoreFiles;
  std::vector<std::string> candidates;
  if (int err = Candidates(where.Directory, where.LastComponent, candidates)) {
    return DosErrorFromErrno(err, true);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates) {
    if (WildcardMatch(where.LastComponent, name)) names.emplace_back(name);
  }
  return names.empty() ? DosNoMoreFiles : DosOk;
}
