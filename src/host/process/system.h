// Process-level services: environment, program name, clock, exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/calendar.h"
#include "util/counted_string.h"

// A DOS directory time stamp, unpacked: local time, seconds even.
struct DosDateTime {
  int16_t Year = 0;
  uint16_t Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The value of an environment variable, empty when unset.
CountedString GetEnvironment(const char* name);
// The running executable (/proc/self/exe) as a DOS path: '/' becomes '\'.
CountedString ProgramFileName();
// The same cut after its last "\": the program's directory.
CountedString ProgramDirectory();
// The name the program was started under, without its directory ("zelk"),
// for messages on standard error.
std::string ProgramName();
// The current local date and time, seconds as the clock gives them.
DosDateTime NowLocal();
// The same as seconds since 1970 by the listing's calendar (no time zone).
EpochSeconds NowEpochSeconds();
// A time stamp as seconds since 1970 by the same calendar.
EpochSeconds StampSeconds(const DosDateTime& stamp);
// Seconds since 1970 (UTC) as local date and time, in the TZ of the process.
DosDateTime LocalDateTime(int64_t seconds);
// Milliseconds of a monotonic clock, for the batching of screen drawing.
uint64_t MonotonicMillis();
// A write past the file-size limit (ulimit -f) fails as a full disk does,
// instead of ending the process without a word; child programs still get
// the signal's default.
void IgnoreFileSizeSignal();
// Ends the process at once with the exit code: only the fault switch of
// the crash tests writes its count first; nothing else runs.
[[noreturn]] void HostExit(int code);
