#include "util/calendar.h"

#include <array>

namespace {

constexpr int16_t EpochYear = 1970;

// Days of a common year before the first of each month, January first.
constexpr std::array<uint16_t, 12> DaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A month outside 1..12 adds no days.
uint32_t DaysBefore(uint16_t month) { return (month >= 1 && month <= 12) ? DaysBeforeMonth[month - 1] : 0; }

// The leap years from 1 to year - 1, for a year from 1 on.
int LeapYearsBefore(int year) { return (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400; }

}  // namespace

bool IsLeapYear(int16_t year) {
  if (year % 100 != 0) return year % 4 == 0;
  return year % 400 == 0;
}

// Years before 1970 add nothing, so such a date counts only its own days.
// The whole years are counted by formula: a file's date is checked for
// every record.
uint32_t DaysSince1970(int16_t year, uint16_t month, uint16_t day) {
  uint32_t total = 0;
  if (year > EpochYear) total = 365u * uint32_t(year - EpochYear) + uint32_t(LeapYearsBefore(year) - LeapYearsBefore(EpochYear));
  if (IsLeapYear(year) && month > 2) total += 1;
  total += DaysBefore(month);
  return total + day - 1u;  // day 0 gives the day before, modulo 2^32
}

EpochSeconds ToEpochSeconds(int16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                            uint16_t second) {
  uint32_t t = DaysSince1970(year, month, day);
  t = t * 24u + hour;
  t = t * 60u + minute;
  t = t * 60u + second;
  return t;
}

CalendarTime FromEpochSeconds(int32_t seconds) {
  CalendarTime t;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {  // before 1970: the day starts earlier
    rest += 86400;
    --days;
  }
  t.Second = static_cast<int>(rest % 60);
  t.Minute = static_cast<int>(rest / 60 % 60);
  t.Hour = static_cast<int>(rest / 3600);
  auto yearLength = [](int year) { return IsLeapYear(static_cast<int16_t>(year)) ? 366 : 365; };
  while (days < 0) days += yearLength(--t.Year);
  while (days >= yearLength(t.Year)) days -= yearLength(t.Year++);
  bool leap = IsLeapYear(static_cast<int16_t>(t.Year));
  while (t.Month < 12) {
    int64_t next = DaysBeforeMonth[t.Month] + (leap && t.Month >= 2 ? 1 : 0);
    if (days < next) break;
    ++t.Month;
  }
  t.Day = static_cast<int>(days - DaysBefore(static_cast<uint16_t>(t.Month)) - (leap && t.Month > 2 ? 1 : 0)) + 1;
  return t;
}
