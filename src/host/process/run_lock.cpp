#include "host/process/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/io/dos_error.h"
#include "host/names/dos_path.h"

namespace {

// Open for the life of the process; the lock goes with it. Not handed to
// child programs, so that an archiver left running cannot keep it.
int LockFd = -1;

}  // namespace

int LockForRun(const CountedString& dosName) {
  // A process runs once; a lock it took before is given up first, as a
  // second lock of its own on the same file would fail.
  if (LockFd >= 0) close(LockFd);
  LockFd = -1;
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  // Reading is enough for the lock, whatever the file's write bits say.
  int fd = open(host.Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  int result;
  while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? LockHeldElsewhere : DosErrorFromErrno(err);
  }
  LockFd = fd;
  return DosOk;
}
