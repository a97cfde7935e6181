#include "host/process/run_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/io/dos_error.h"

namespace {

constexpr int MaxDepth = 32;  // deeper directories than an archive makes stay
constexpr mode_t PrivateMode = 0700;
constexpr const char* PrivateNamePattern = "/zelk.XXXXXX";
constexpr const char* PrivatePrefix = "zelk.";
constexpr size_t PrivateSuffixLength = 6;  // the X of the pattern
constexpr int MakeAttempts = 100;

// The private directory's host path, empty until it is made. A fixed
// buffer, so that the signal handler reads it without allocating.
char PrivateRoot[PATH_MAX] = "";

volatile sig_atomic_t RunningGroup = 0;

// The private directory, open and locked (flock) for the run's life: the
// lock tells a later run that this one is alive. The system drops it with
// the process, however it ends, so a directory whose lock is free is
// certainly left by a run that is gone. Not handed to child programs.
int RootLockFd = -1;
bool SweptStale = false;

// The layout of one entry that getdents64 gives.
struct DirectoryEntry {
  uint64_t Inode;
  int64_t Offset;
  unsigned short Length;
  unsigned char Type;
  char Name[1];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int RemoveEntry(int dirFd, const char* name, int depth);

// One pass over the directory's entries; true when it removed any. The
// directory changes under the reading, so the caller reads again until a
// pass finds nothing to remove.
bool RemovePass(int dirFd, int depth, int& firstError) {
  char buffer[4096];
  bool removed = false;
  lseek(dirFd, 0, SEEK_SET);
  for (;;) {
    long n = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (n <= 0) return removed;
    for (long at = 0; at < n;) {
      const DirectoryEntry* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
      at += entry->Length;
      if (IsDotOrDotDot(entry->Name)) continue;
      int err = RemoveEntry(dirFd, entry->Name, depth);
      if (err == 0) removed = true;
      else if (firstError == 0) firstError = err;
    }
  }
}

int RemoveContents(int dirFd, int depth) {
  int firstError = 0;
  while (RemovePass(dirFd, depth, firstError)) {
  }
  return firstError;
}

// A directory is opened without following a link in its place, made
// writable (its maker was an archiver of this run, which may have kept a
// member's mode), emptied and removed; anything else goes as itself.
int RemoveEntry(int dirFd, const char* name, int depth) {
  if (unlinkat(dirFd, name, 0) == 0 || errno == ENOENT) return 0;
  if (errno != EISDIR) return errno;
  if (depth >= MaxDepth) return ENOTEMPTY;
  int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES && fchmodat(dirFd, name, PrivateMode, 0) == 0) {
    fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return errno;
  fchmod(fd, PrivateMode);
  int err = RemoveContents(fd, depth + 1);
  close(fd);
  if (err != 0) return err;
  return unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

// SIGTERM and SIGHUP end the run as they would by default, but first end
// the archiver's group (in a group of its own, it would otherwise outlive
// the run and, when it hangs, never end) and remove the private directory.
void EndRun(int signal) {
  pid_t group = pid_t(RunningGroup);
  if (group > 0) {
    kill(-group, SIGTERM);
    kill(-group, SIGCONT);
  }
  RemovePrivateDirectory();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// The dispositions before the handler, given back once neither a child
// nor the private directory needs it.
struct EndSignalState {
  bool Caught = false;
  struct sigaction Term {
  }, Hangup{};
};
EndSignalState EndSignals;

void CatchEndSignals() {
  if (EndSignals.Caught) return;
  EndSignals.Caught = true;
  sigaction(SIGTERM, nullptr, &EndSignals.Term);
  sigaction(SIGHUP, nullptr, &EndSignals.Hangup);
  for (const auto& [signal, before] : {std::pair{SIGTERM, &EndSignals.Term}, std::pair{SIGHUP, &EndSignals.Hangup}}) {
    // Ignored, or caught by the run's own handler, which ends the run
    // through its exit path (the child's group and this directory go there).
    if (before->sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = EndRun;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(signal, &action, nullptr);
  }
}

void ReleaseEndSignals() {
  if (!EndSignals.Caught || PrivateRoot[0] != '\0' || RunningGroup != 0) return;
  sigaction(SIGTERM, &EndSignals.Term, nullptr);
  sigaction(SIGHUP, &EndSignals.Hangup, nullptr);
  EndSignals.Caught = false;
}

// The base made absolute.
bool TemporaryBase(char* base) { return realpath(TemporaryBaseDirectory().c_str(), base) != nullptr; }

// A name mkdtemp makes from the pattern.
bool PrivateName(const std::string& name) {
  if (name.size() != std::strlen(PrivatePrefix) + PrivateSuffixLength || !name.starts_with(PrivatePrefix)) return false;
  for (char ch : name.substr(std::strlen(PrivatePrefix))) {
    bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!alnum) return false;
  }
  return true;
}

// Removes one directory of a dead run: ours (made by this user), not a
// link, and its lock free. The lock is held while it is removed, so that a
// run making its own directory of that name at the moment sees it taken.
void RemoveIfDead(int baseFd, const std::string& name) {
  int fd = openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held, named;
  bool ours = fstat(fd, &held) == 0 && held.st_uid == geteuid();
  if (!ours || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  fchmod(fd, PrivateMode);
  if (RemoveContents(fd, 1) == 0 && fstatat(baseFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    unlinkat(baseFd, name.c_str(), AT_REMOVEDIR);
  }
  close(fd);
}

// Locks the directory just made; false when it cannot be kept: a run
// sweeping the dead ones holds its lock, or has removed it already.
bool LockNewRoot(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
    close(fd);
    return false;
  }
  RootLockFd = fd;
  return true;
}

int MakeRoot() {
  if (PrivateRoot[0] != '\0') return DosOk;
  RemoveStaleRunDirectories();
  char base[PATH_MAX];
  if (!TemporaryBase(base)) return DosErrorFromErrno(errno, true);
  char path[PATH_MAX];
  if (std::strlen(base) + std::strlen(PrivateNamePattern) >= sizeof path) return DosPathNotFound;
  CatchEndSignals();
  for (int attempt = 0; attempt < MakeAttempts; ++attempt) {
    std::strcpy(path, base);
    std::strcat(path, PrivateNamePattern);
    // A signal between the make and the copy would leave it behind: it waits.
    sigset_t before = HoldEndSignals();
    bool made = mkdtemp(path) != nullptr;
    int err = errno;
    bool kept = made && LockNewRoot(path);
    if (kept) std::strcpy(PrivateRoot, path);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!made) return DosErrorFromErrno(err, err == ENOENT);
    if (kept) return DosOk;
    // Taken for a dead run's by a sweeping run, which removes it.
  }
  return DosAccessDenied;
}

}  // namespace

sigset_t HoldEndSignals() {
  sigset_t endSignals, before;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGTERM);
  sigaddset(&endSignals, SIGHUP);
  sigprocmask(SIG_BLOCK, &endSignals, &before);
  return before;
}

int MakePrivateDirectory(const char* name, std::string& hostPath) {
  if (int err = MakeRoot()) return err;
  std::string path = std::string(PrivateRoot) + '/' + name;
  if (mkdir(path.c_str(), PrivateMode) != 0 && errno != EEXIST) return DosErrorFromErrno(errno);
  hostPath = path + '/';
  return DosOk;
}

int RemoveDirectoryContents(int dirFd) { return RemoveContents(dirFd, 0); }

std::vector<std::string> NamesInDirectory(int dirFd) {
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

void RemovePrivateDirectory() {
  if (PrivateRoot[0] == '\0') return;
  RemoveEntry(AT_FDCWD, PrivateRoot, 0);
  PrivateRoot[0] = '\0';
  // Only after the removal: until then the directory is still this run's.
  if (RootLockFd >= 0) close(RootLockFd);
  RootLockFd = -1;
}

void RemoveStaleRunDirectories() {
  if (SweptStale) return;
  SweptStale = true;
  char base[PATH_MAX];
  if (!TemporaryBase(base)) return;
  int baseFd = open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) return;
  for (const std::string& name : NamesInDirectory(baseFd)) {
    if (PrivateName(name)) RemoveIfDead(baseFd, name);
  }
  close(baseFd);
}

void SetRunningGroup(pid_t group) {
  if (group > 0) CatchEndSignals();
  RunningGroup = sig_atomic_t(group);
  ReleaseEndSignals();
}
