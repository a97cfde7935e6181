#include "host/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "host/io/dos_error.h"
#include "host/process/run_cleanup.h"
#include "host/process/system.h"
#include "host/process/terminal.h"

extern char** environ;

namespace {

constexpr int DefaultLimitSeconds = 120;
constexpr int64_t KillGraceMillis = 5000;   // from SIGTERM to SIGKILL
constexpr int64_t GroupCheckMillis = 10;    // how often a group is looked at meanwhile
constexpr int64_t KillSettleMillis = 1000;  // how long killed members are waited for
constexpr int64_t FallbackPollMillis = 2;   // without a process descriptor
constexpr int DosNotEnoughMemory = 8;       // what DOS answers a start without memory

enum class WaitEnd { Ended, TimedOut, Break };

void SleepMillis(int64_t millis) {
  timespec pause{time_t(millis / 1000), long(millis % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

int StartErrorFromErrno(int err) {
  if (err == ENOMEM || err == EAGAIN) return DosNotEnoughMemory;
  return DosErrorFromErrno(err);
}

// Standard input from /dev/null, a process group of its own, and the
// signal dispositions and mask of a fresh process (this program catches
// Ctrl-Break; a child must not inherit what it ignores or blocks).
int Spawn(const std::vector<std::string>& argv, bool outputToNull, pid_t& pid) {
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputToNull) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  int err = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

// A descriptor that becomes readable when the child ends, or -1 on a
// kernel without them.
int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return int(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// True when the child has ended. It is not reaped: until it is, its
// number, which names its group, cannot be given to another process.
bool Ended(pid_t pid) {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
    if (errno != EINTR) return true;  // ECHILD: nothing left to wait for
  }
}

// The exit code of a child that has ended and is not yet reaped, -1 when a
// signal ended it.
int ExitStatusOf(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid) return -1;
  return info.si_code == CLD_EXITED ? info.si_status : -1;
}

bool Executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool Reap(pid_t pid, bool block) {
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno == EINTR) continue;
    return r < 0;  // ECHILD: nothing left to wait for
  }
}

// Waits for the child to end, leaving it to be reaped; millis < 0 waits
// without limit.
WaitEnd WaitForChild(pid_t pid, int pidfd, int64_t millis, bool watchBreak) {
  uint64_t deadline = MonotonicMillis() + uint64_t(millis < 0 ? 0 : millis);
  for (;;) {
    if (Ended(pid)) return WaitEnd::Ended;
    if (watchBreak && BreakPending()) return WaitEnd::Break;
    int wait = -1;
    if (millis >= 0) {
      uint64_t now = MonotonicMillis();
      if (now >= deadline) return WaitEnd::TimedOut;
      wait = int(std::min<uint64_t>(deadline - now, 1000000));
    }
    if (pidfd >= 0) {
      pollfd ready{pidfd, POLLIN, 0};
      poll(&ready, 1, wait);  // an interruption (Ctrl-Break) only makes it look again
    } else {
      SleepMillis(wait < 0 ? FallbackPollMillis : std::min<int64_t>(wait, FallbackPollMillis));
    }
  }
}

// Members of the group that outlive their parents become this program's
// children (it is their subreaper), so that their ends can be collected
// here: on a host whose first process collects nothing, a finished member
// would otherwise stay in the group for good.
// Asked for each child: a forked copy of this program is no subreaper.
void BecomeSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Collects the finished members of the group that are this program's children.
void ReapGroup(pid_t group) {
  int status;
  while (waitpid(-group, &status, WNOHANG) > 0) {
  }
}

bool GroupAlive(pid_t group) {
  ReapGroup(group);
  return kill(-group, 0) == 0;
}

// Ends what is left of the group of a child that has ended: whatever it
// started in the background must not go on writing where the next archive
// is extracted. The group is killed while the child, not yet reaped, keeps
// its number taken; the killed members, children of this program by then,
// are waited for (unless the kernel holds one in a system call).
void SettleGroup(pid_t pid) {
  uint64_t settle = MonotonicMillis() + KillSettleMillis;
  while (GroupAlive(pid) && MonotonicMillis() < settle) SleepMillis(GroupCheckMillis);
}

void EndGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  Reap(pid, true);
  SettleGroup(pid);
}

// SIGTERM to the whole group (and SIGCONT, so that a stopped member gets
// it), SIGKILL to what is left 5 seconds later. Until the leader is reaped
// its number cannot name another group; after that the group's number
// stays taken as long as any member lives.
void StopGroup(pid_t pid, int pidfd) {
  uint64_t deadline = MonotonicMillis() + KillGraceMillis;
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
  bool reaped = WaitForChild(pid, pidfd, KillGraceMillis, false) == WaitEnd::Ended && Reap(pid, true);
  while (reaped && GroupAlive(pid) && MonotonicMillis() < deadline) SleepMillis(GroupCheckMillis);
  if (!reaped) {
    EndGroup(pid);
  } else if (GroupAlive(pid)) {
    kill(-pid, SIGKILL);
    SettleGroup(pid);
  }
}

}  // namespace

bool ProgramOnHost(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return Executable(name);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path == nullptr ? "/usr/bin:/bin" : path;
  for (;;) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    // An empty entry is the current directory, as for the shell.
    if (Executable((dir.empty() ? std::string(".") : std::string(dir)) + "/" + name)) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

int ChildTimeLimitSeconds() {
  const char* text = std::getenv("ZELK_CHILD_TIMEOUT");
  if (text == nullptr || *text < '0' || *text > '9') return DefaultLimitSeconds;
  char* end = nullptr;
  errno = 0;
  long seconds = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || seconds > 1000000) return DefaultLimitSeconds;
  return int(seconds);
}

ChildOutcome RunChildProgram(const std::vector<std::string>& argv, bool outputToNull) {
  ChildOutcome outcome;
  if (argv.empty() || argv[0].empty()) {
    outcome.StartError = DosFileNotFound;
    return outcome;
  }
  BecomeSubreaper();
  // SIGTERM and SIGHUP wait while the child starts, so that one sent by the
  // child itself, or at that moment, already knows the group to stop.
  sigset_t before = HoldEndSignals();
  pid_t pid = 0;
  if (int err = Spawn(argv, outputToNull, pid)) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    outcome.StartError = StartErrorFromErrno(err);
    return outcome;
  }
  SetRunningGroup(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  int pidfd = OpenProcessDescriptor(pid);
  int limit = ChildTimeLimitSeconds();
  WaitEnd end = WaitForChild(pid, pidfd, limit == 0 ? -1 : int64_t(limit) * 1000, true);
  if (end != WaitEnd::Ended) {
    StopGroup(pid, pidfd);
    outcome.Stopped = true;
  } else {
    outcome.ExitStatus = ExitStatusOf(pid);
    EndGroup(pid);
  }
  if (pidfd >= 0) close(pidfd);
  SetRunningGroup(0);
  return outcome;
}
