#include "host/files/record_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>

namespace {

constexpr long PauseNs = 1000 * 1000;  // asked again each millisecond

// Locks owned by the open file description: another program's locks of
// the same file conflict with them, this program's own other opens too.
int SetLock(int fd, short type, int64_t offset, int64_t count) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = off_t(offset);
  lock.l_len = off_t(count);
  lock.l_pid = 0;
  return fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

bool TryLockRange(RecordFile& file, int64_t offset, int64_t count, int waitMs) {
  if (!IsOpen(file)) return false;
  for (int waited = 0;; ++waited) {
    if (SetLock(file.Fd, F_WRLCK, offset, count) == 0) return true;
    if ((errno != EAGAIN && errno != EACCES) || waited >= waitMs) return false;
    struct timespec pause = {0, PauseNs};
    nanosleep(&pause, nullptr);
  }
}

void UnlockRange(RecordFile& file, int64_t offset, int64_t count) {
  if (IsOpen(file)) SetLock(file.Fd, F_UNLCK, offset, count);
}
