/*
 * Loops over the system calls hide interruptions and hand failures back as errno values instead of
 * -1.
 */
#include "host/io/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int ReadAllAt(int fd, char* bytes, size_t size, off_t offset, size_t& done) {
  done = 0;
  while (done < size) {
    // With 300 of 1000 bytes in from offset 50, the next call asks for 700 at 350.
    ssize_t n = pread(fd, bytes + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A short file still returns 0, so the caller must compare done with size.
    if (n == 0) break;
    done += size_t(n);
  }
  return 0;
}

int WriteAllAt(int fd, const char* bytes, size_t size, off_t offset, size_t& done) {
  done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, bytes + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this return, a write that moves nothing would loop forever.
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  return 0;
}

int ReadSome(int fd, char* bytes, size_t size, size_t& got) {
  for (;;) {
    ssize_t n = read(fd, bytes, size);
    if (n >= 0) {
      got = size_t(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

std::string HostDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

int FsyncDirectory(const std::string& directory, bool& opened) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  opened = fd >= 0;
  if (!opened) return errno;
  // The errno is taken before close can overwrite it.
  int err = fsync(fd) != 0 ? errno : 0;
  close(fd);
  return err;
}
