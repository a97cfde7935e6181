// Runs a piece of the program in a forked child, as a whole process would
// end: standard output goes to a pipe (or a pseudo-terminal), the screen
// dump to a temporary file, and the parent collects both with the exit code.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testlib/temp_dir.h"

struct ChildResult {
  int ExitCode = -1;          // -1 when the child did not exit normally
  int Signal = 0;             // the signal that ended it, if one did
  std::string Output;         // everything written to standard output
  std::vector<uint8_t> Dump;  // the ZELK_SCREEN_DUMP file, empty when none
};

enum class ChildStdout { Pipe, Terminal };

// Exit code of a child whose body returned instead of ending the process.
constexpr int BodyReturned = 99;

inline std::string ReadAllFrom(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EOF, or EIO once a pseudo-terminal's last user closed it
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Opens a pseudo-terminal in raw mode: the parent's end, the child's end.
inline bool OpenRawTerminal(int& master, int& slave) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  return true;
}

template <typename Body>
ChildResult RunInChild(Body body, ChildStdout stdoutKind = ChildStdout::Pipe, bool withDump = true) {
  ChildResult result;
  testlib::TempDir dumpDir("zelk_dump");
  std::string dumpPath = dumpDir.Path("screen.dump");  // only a file the child writes counts

  int readEnd = -1, writeEnd = -1;
  if (stdoutKind == ChildStdout::Terminal) {
    if (!OpenRawTerminal(readEnd, writeEnd)) return result;
  } else {
    int fds[2];
    if (::pipe(fds) != 0) return result;
    readEnd = fds[0];
    writeEnd = fds[1];
  }
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(readEnd);
    ::dup2(writeEnd, STDOUT_FILENO);
    ::close(writeEnd);
    if (withDump) {
      ::setenv("ZELK_SCREEN_DUMP", dumpPath.c_str(), 1);
    } else {
      ::unsetenv("ZELK_SCREEN_DUMP");
    }
    body();
    ::_exit(BodyReturned);
  }
  ::close(writeEnd);
  result.Output = ReadAllFrom(readEnd);
  ::close(readEnd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  std::ifstream dump(dumpPath, std::ios::binary);
  if (dump) {
    result.Dump.assign(std::istreambuf_iterator<char>(dump), std::istreambuf_iterator<char>());
  }
  return result;
}
