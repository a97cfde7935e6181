#include "host/files/extract_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/io/dos_error.h"
#include "host/names/dos_path.h"
#include "host/process/run_cleanup.h"

namespace {

// The directory opened without following a link in its place (such a link
// holds nothing of ours), or -1.
int OpenDirectory(std::string path) {
  // Without a trailing '/', which would follow a link.
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens the member, never through a link and never waiting on a device;
// -1 when it is no regular file.
int OpenPlain(int dirFd, const CountedString& member) {
  std::vector<std::string> names = NamesInDirectory(dirFd);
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

}  // namespace

CountedString ExtractedName(const std::string& hostDirectory, const std::string& member) {
  std::string path = hostDirectory;
  if (!path.ends_with('/')) path += '/';
  return DosSpelling(path + member);
}

bool ExtractedFileThere(const std::string& hostDirectory, const CountedString& member) {
  InputFile file;
  if (OpenExtractedFile(file, hostDirectory, member) != 0) return false;
  close(file.Fd);
  return true;
}

int OpenExtractedFile(InputFile& file, const std::string& hostDirectory, const CountedString& member) {
  int dirFd = OpenDirectory(hostDirectory);
  if (dirFd < 0) return DosFileNotFound;
  int fd = OpenPlain(dirFd, member);
  close(dirFd);
  if (fd < 0) return DosFileNotFound;
  file.Fd = fd;
  file.DosName = ExtractedName(hostDirectory, member.Str());
  return DosOk;
}

// Not a change the crash tests stop at: the directory is the run's own,
// holds nothing of the BBS, and is removed with a run that dies. What DOS
// could not delete (a read-only member, a directory of a member's name)
// is removed all the same, so that one such archive does not end the run.
int DeleteExtractedFiles(const std::string& hostDirectory, CountedString& failedName) {
  int dirFd = OpenDirectory(hostDirectory);
  if (dirFd < 0) return DosOk;
  int err = RemoveDirectoryContents(dirFd);
  close(dirFd);
  if (err == 0) return DosOk;
  std::string directory = hostDirectory;
  while (directory.size() > 1 && directory.ends_with('/')) directory.pop_back();
  failedName = DosSpelling(directory);
  return DosErrorFromErrno(err);
}
