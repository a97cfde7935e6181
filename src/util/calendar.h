// Calendar arithmetic for the listing's dates: seconds since 1970-01-01
// 00:00:00 local time, 32 bits, wrapping modulo 2^32, no time zone.
#pragma once

#include <cstdint>

using EpochSeconds = uint32_t;

bool IsLeapYear(int16_t year);
// Day number, 0 for 1970-01-01; years before 1970 count only their own days.
uint32_t DaysSince1970(int16_t year, uint16_t month, uint16_t day);
EpochSeconds ToEpochSeconds(int16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                            uint16_t second);

// The date and time a stored EpochSeconds value stands for, by the same
// calendar (it has no time zone, so nothing is converted). The BBS reads
// its dates as signed 32-bit numbers, so a value of 2^31 or more lies
// before 1970: 0xFFFEAE80 is 1969-12-31, not a day in 2106.
struct CalendarTime {
  int Year = 1970;
  int Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};
CalendarTime FromEpochSeconds(int32_t seconds);
