// Cost of the status screen's field writes, off a terminal and on one: the
// same loop runs in a child whose standard output is a pipe, then a
// pseudo-terminal, and each reports its time per record.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/console.h"
#include "util/counted_string.h"

namespace {

constexpr int Records = 2000000;

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Five fields a record, as the status screen writes them.
double RunLoop() {
  InitConsole();
  SetCursorHidden(true);
  CountedString name("|15PROGRAM .ZIP");
  CountedString size("|14    123456");
  CountedString date("|1112-31-95");
  CountedString bar("|09\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0\xB0\xB0\xB0");
  CountedString count("|07   1234");
  double start = Seconds();
  for (int i = 0; i < Records; ++i) {
    name.Set(4, static_cast<uint8_t>('A' + i % 26));
    WriteColourAt(14, 11, name);
    WriteColourAt(14, 12, size);
    WriteColourAt(14, 13, date);
    WriteColourAt(14, 17, bar);
    count.Set(9, static_cast<uint8_t>('0' + i % 10));
    WriteColourAt(60, 11, count);
  }
  FlushScreen();
  return Seconds() - start;
}

// Runs the loop with standard output on fd and returns its time from a pipe.
double InChild(int outFd, int closeFd) {
  int report[2];
  if (pipe(report) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (closeFd >= 0) close(closeFd);
    dup2(outFd, STDOUT_FILENO);
    double t = RunLoop();
    if (write(report[1], &t, sizeof t) != sizeof t) _exit(1);
    _exit(0);
  }
  close(report[1]);
  if (closeFd >= 0) {
    close(outFd);
    char buffer[65536];
    while (read(closeFd, buffer, sizeof buffer) > 0) {
    }
  }
  double t = -1;
  if (read(report[0], &t, sizeof t) != sizeof t) t = -1;
  close(report[0]);
  waitpid(pid, nullptr, 0);
  return t;
}

}  // namespace

int main() {
  int null = open("/dev/null", O_WRONLY);
  double plain = InChild(null, -1);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  double terminal = InChild(slave, master);
  std::printf("records: %d\n", Records);
  std::printf("not a terminal: %.1f ns a record\n", plain / Records * 1e9);
  std::printf("terminal:       %.1f ns a record\n", terminal / Records * 1e9);
  return 0;
}
