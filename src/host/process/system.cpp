/*
 * Answers questions about the running process and its clock through direct system calls. Times go
 * from epoch seconds through LocalDateTime into an unpacked local stamp, which StampSeconds turns
 * back into seconds.
 */
#include "host/process/system.h"

#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/faults/fault_injection.h"
#include "host/names/dos_path.h"

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

CountedString GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? CountedString() : CountedString(value);
}

CountedString ProgramFileName() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path));
  // readlink adds no terminating zero, so n alone bounds the text; a failure gives an empty name.
  if (n <= 0) return {};
  return DosSpelling(std::string_view(path, size_t(n)));
}

CountedString ProgramDirectory() {
  CountedString name = ProgramFileName();
  // Positions count from 1: "\A\B" stops at 3 and leaves "\A\", while a name without a backslash
  // runs down to 0.
  int length = name.Length;
  while (length >= 1 && name.At(length) != '\\') --length;
  return name.Sub(1, length);
}

std::string ProgramName() { return program_invocation_short_name; }

DosDateTime NowLocal() { return LocalDateTime(time(nullptr)); }

DosDateTime LocalDateTime(int64_t seconds) {
  time_t when = time_t(seconds);
  struct tm local;
  localtime_r(&when, &local);
  DosDateTime stamp;
  // tm_year counts from 1900 and tm_mon from 0, so 95 and 0 become 1995 and 1.
  stamp.Year = int16_t(local.tm_year + 1900);
  stamp.Month = uint16_t(local.tm_mon + 1);
  stamp.Day = uint16_t(local.tm_mday);
  stamp.Hour = uint16_t(local.tm_hour);
  stamp.Minute = uint16_t(local.tm_min);
  stamp.Second = uint16_t(local.tm_sec);
  return stamp;
}

uint64_t MonotonicMillis() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

void HostExit(int code) {
  // Must come first: _exit runs no atexit handlers and flushes no stdio buffers.
  ReportFaultCount();
  _exit(code);
}

EpochSeconds NowEpochSeconds() { return StampSeconds(NowLocal()); }

EpochSeconds StampSeconds(const DosDateTime& stamp) {
  return ToEpochSeconds(stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, stamp.Second);
}
