#include "host/extract_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/fault_injection.h"
#include "util/program_exit.h"

namespace {

// What DOS would delete, judged on the entry itself, never on a link's target.
bool Deletable(const std::string& name, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return true;
  return S_ISREG(st.st_mode) && !name.starts_with('.') && (st.st_mode & 0222) != 0;
}

std::vector<std::string> EntryNames(int dirFd) {
  std::vector<std::string> names;
  DIR* stream = fdopendir(dup(dirFd));
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(stream);
  return names;
}

}  // namespace

bool IsPlainFile(const CountedString& name) {
  HostPathResult host = ResolveDosPath(name);
  if (host.Error != 0 || !host.Exists) return false;
  struct stat st;
  return lstat(host.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteExtractedFiles(const CountedString& directory) {
  HostPathResult host = ResolveDosPath(directory);
  if (host.Error != 0 || !host.Exists) return;
  std::string path = host.Path;
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  // Opened without a trailing '/', which would follow a link put in the
  // directory's place: such a link holds nothing of ours.
  int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  std::string hostDirectory = path + '/';
  for (const std::string& name : EntryNames(dirFd)) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !Deletable(name, st)) continue;
    int err = FaultCheck();
    if (err == 0 && unlinkat(dirFd, name.c_str(), 0) != 0) err = DosErrorFromErrno(errno);
    if (err != 0) {
      close(dirFd);
      CountedString dosName = directory;
      dosName.Append('\\');
      dosName.Append(name);
      RuntimeError(err, dosName);
    }
    NoteFileDeleted(hostDirectory + name);
  }
  close(dirFd);
}
