#include "host/extract_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/dir_cache.h"
#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/fault_injection.h"

namespace {

// The directory opened without following a link in its place (such a link
// holds nothing of ours), or -1.
int OpenDirectory(const CountedString& directory, std::string& hostDirectory) {
  HostPathResult host = ResolveDosPath(directory);
  if (host.Error != 0 || !host.Exists) return -1;
  std::string path = host.Path;
  // Without a trailing '/', which would follow a link.
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  hostDirectory = path + '/';
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Every name in the directory, in byte order.
std::vector<std::string> EntryNames(int dirFd) {
  std::vector<std::string> names;
  int copy = dup(dirFd);
  DIR* stream = copy < 0 ? nullptr : fdopendir(copy);
  if (stream == nullptr) {
    if (copy >= 0) close(copy);
    return names;
  }
  while (const dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(stream);
  std::sort(names.begin(), names.end());
  return names;
}

// Opens the member, never through a link and never waiting on a device;
// -1 when it is no regular file.
int OpenPlain(int dirFd, const CountedString& member) {
  std::vector<std::string> names = EntryNames(dirFd);
  int index = MatchComponent(names, member.View());
  if (index < 0) return -1;
  int fd = openat(dirFd, names[size_t(index)].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// What DOS would delete, judged on the entry itself, never on a link's target.
bool Deletable(const std::string& name, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return true;
  return S_ISREG(st.st_mode) && !name.starts_with('.') && (st.st_mode & 0222) != 0;
}

}  // namespace

bool ExtractedFileThere(const CountedString& directory, const CountedString& member) {
  InputFile file;
  if (OpenExtractedFile(file, directory, member) != 0) return false;
  close(file.Fd);
  return true;
}

int OpenExtractedFile(InputFile& file, const CountedString& directory, const CountedString& member) {
  std::string hostDirectory;
  int dirFd = OpenDirectory(directory, hostDirectory);
  if (dirFd < 0) return DosFileNotFound;
  int fd = OpenPlain(dirFd, member);
  close(dirFd);
  if (fd < 0) return DosFileNotFound;
  file.Fd = fd;
  file.DosName = directory;
  file.DosName.Append('\\');
  file.DosName.Append(member.View());
  return DosOk;
}

int DeleteExtractedFiles(const CountedString& directory, CountedString& failedName) {
  std::string hostDirectory;
  int dirFd = OpenDirectory(directory, hostDirectory);
  if (dirFd < 0) return DosOk;
  for (const std::string& name : EntryNames(dirFd)) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !Deletable(name, st)) continue;
    std::string path = hostDirectory + name;
    int err = FaultCheck({.Kind = FaultChangeKind::Delete, .Path = path.c_str()});
    if (err == 0 && unlinkat(dirFd, name.c_str(), 0) != 0) err = DosErrorFromErrno(errno);
    if (err != 0) {
      close(dirFd);
      failedName = directory;
      failedName.Append('\\');
      failedName.Append(name);
      return err;
    }
    NoteFileDeleted(path);
  }
  close(dirFd);
  return DosOk;
}
