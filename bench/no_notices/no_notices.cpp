// Preloaded into the program by a benchmark, this makes the system refuse
// change notices, as a network or user-space file system gives none: the
// directory cache then relies on the directories' time stamps alone.
#include <cerrno>

extern "C" int inotify_init1(int) {
  errno = ENOSYS;
  return -1;
}

extern "C" int inotify_init() {
  errno = ENOSYS;
  return -1;
}
