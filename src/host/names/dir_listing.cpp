/*
 * Reads a host directory in one pass, taking each entry's kind from readdir where it is given and
 * from a stat of the entry otherwise, and sorts only after a complete read.
 */
#include "host/names/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/io/dos_error.h"

namespace {

HostEntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return HostEntryKind::Regular;
  if (S_ISDIR(mode)) return HostEntryKind::Directory;
  if (S_ISLNK(mode)) return HostEntryKind::Link;
  return HostEntryKind::Other;
}

// The kind from the directory entry, or from lstat where the file system
// does not say.
HostEntryKind KindOf(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return HostEntryKind::Regular;
    case DT_DIR:
      return HostEntryKind::Directory;
    case DT_LNK:
      return HostEntryKind::Link;
    case DT_UNKNOWN:
      break;
    default:
      return HostEntryKind::Other;
  }
  struct stat st;
  // Looked up relative to the open directory, so no path has to be built. An entry deleted since
  // readdir returned it stays listed, as Other.
  if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return HostEntryKind::Other;
  return KindOfMode(st.st_mode);
}

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

int ListHostDirectory(const std::string& directory, std::vector<HostEntry>& entries) {
  entries.clear();
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return DosErrorFromErrno(errno, true);
  int dirFd = dirfd(dir);
  int failure = 0;
  for (;;) {
    // readdir returns null both at the end and on failure, and only a failure sets errno; without
    // the reset, an error left by fstatat in KindOf would pass for one.
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    if (!IsDotEntry(entry->d_name)) entries.push_back({entry->d_name, KindOf(dirFd, *entry)});
  }
  // This closes dirFd too, and may change errno, which is why failure was saved before.
  closedir(dir);
  if (failure != 0) {
    entries.clear();
    return DosErrorFromErrno(failure, true);
  }
  std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) { return a.Name < b.Name; });
  return DosOk;
}
