#include "host/files/file_lease.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>

namespace {

// A program that opens the file while the lease is held makes the system
// signal the holder (SIGIO, the lease-break signal); its default action
// ends the process.
// It is ignored while the lease is held: the lease is given back within
// the few calls that need it anyway.
struct sigaction SavedAction;
int LeasesHeld = 0;

void IgnoreSigio() {
  if (LeasesHeld++ > 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGIO, &ignore, &SavedAction);
}

void RestoreSigio() {
  if (--LeasesHeld > 0) return;
  sigaction(SIGIO, &SavedAction, nullptr);
}

}  // namespace

constexpr int LeaseTries = 20;             // asked again this many times,
constexpr long LeasePauseNs = 500 * 1000;  // half a millisecond apart

bool TakeWriteLease(RecordFile& file) {
  if (!IsOpen(file)) return false;
  IgnoreSigio();
  for (int attempt = 0; attempt < LeaseTries; ++attempt) {
    if (fcntl(file.Fd, F_SETLEASE, F_WRLCK) == 0) return true;
    if (errno != EAGAIN) break;  // never granted on this file
    struct timespec pause = {0, LeasePauseNs};
    nanosleep(&pause, nullptr);
  }
  RestoreSigio();
  return false;
}

// Once another program's open has begun to break the lease, the system
// reports the lease as the one it is being broken to: it is given back
// whatever the report.
void ReleaseWriteLease(RecordFile& file) {
  if (!IsOpen(file)) return;
  fcntl(file.Fd, F_SETLEASE, F_UNLCK);
  RestoreSigio();
}
