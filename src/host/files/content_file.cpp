/*
 * Reads a host file through one descriptor, whose position carries from OpenContentFile through
 * repeated ReadContent calls until CloseContentFile, and turns errno failures into DOS errors.
 */
#include "host/files/content_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/io/dos_error.h"
#include "host/io/fd_io.h"

int ContentFactsOf(const std::string& hostPath, ContentFacts& facts) {
  struct stat st;
  // Symbolic links are followed; on failure facts keeps its earlier values.
  if (stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  facts.Size = st.st_size;
  facts.Device = st.st_dev;
  facts.Inode = st.st_ino;
  facts.Regular = S_ISREG(st.st_mode);
  return DosOk;
}

int OpenContentFile(const std::string& hostPath, ContentFile& file) {
  // Lets one ContentFile serve file after file without leaking a descriptor.
  CloseContentFile(file);
  file.Fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.Fd < 0) return DosErrorFromErrno(errno);
  posix_fadvise(file.Fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // only advice: its failure changes nothing
  return DosOk;
}

int ReadContent(ContentFile& file, char* buffer, size_t count, size_t& got) {
  int err = ReadSome(file.Fd, buffer, count, got);
  return err != 0 ? DosErrorFromErrno(err) : DosOk;
}

void CloseContentFile(ContentFile& file) {
  if (file.Fd >= 0) close(file.Fd);
  // A second close then does nothing, instead of closing a descriptor number since reused.
  file.Fd = -1;
}

int DropCachedContent(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  // Length 0 reaches to the file's end; the error is the return value, not errno.
  int err = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
  return err == 0 ? DosOk : DosErrorFromErrno(err);
}
