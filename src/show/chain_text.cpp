/*
 * Puts the outcome of a chain walk into words: a fixed keyword for each way it can end, and a
 * sentence for the damaged ones. The sentence is built from the block numbers still held in the
 * walk, so it must be asked for after the walk stops and before the same walk starts on another
 * file.
 */
#include "show/chain_text.h"

#include <cstdio>

#include "util/calendar.h"

const char* ChainEndName(ChainEnd end) {
  switch (end) {
    case ChainEnd::NoChain:
      return "none";
    case ChainEnd::Normal:
      return "normal";
    case ChainEnd::StartOutOfRange:
      return "start_out_of_range";
    case ChainEnd::PastEnd:
      return "past_end";
    case ChainEnd::Loop:
      return "loop";
    case ChainEnd::ReadError:
      return "read_error";
  }
  return "";
}

// NoChain and Normal reach the default, and callers take the empty string as nothing to report.
std::string ChainProblem(const ChainWalk& walk) {
  std::string pointer = std::to_string(walk.Pointer);
  std::string current = std::to_string(walk.Current);
  std::string blocks = std::to_string(walk.Blocks);
  switch (walk.End) {
    case ChainEnd::StartOutOfRange:
      return "extended description starts at block " + pointer + ", outside the file (" + blocks + " blocks)";
    case ChainEnd::PastEnd:
      return "block " + current + " points on to block " + pointer + ", outside the file (" + blocks + " blocks)";
    case ChainEnd::Loop:
      return "block " + current + " leads back to block " + pointer + " of the same chain";
    case ChainEnd::ReadError:
      return "block " + pointer + " cannot be read";
    default:
      return "";
  }
}

std::string DateText(uint32_t epochSeconds) {
  // Values from 2147483648 up turn negative here: 4294967295 is passed on as -1.
  CalendarTime t = FromEpochSeconds(static_cast<int32_t>(epochSeconds));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  return text;
}
