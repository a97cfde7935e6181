#include "util/calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "host/process/system.h"

namespace {

TEST(IsLeapYear, CenturiesNeedFourHundred) {
  struct Case {
    int16_t Year;
    bool Leap;
  };
  const std::vector<Case> cases = {
      {1900, false}, {2000, true}, {2100, false}, {1600, true},  {2024, true}, {2023, false},  {1972, true},
      {1970, false}, {0, true},    {-4, true},    {-100, false}, {-400, true}, {32767, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.Year), c.Leap) << c.Year;
}

TEST(DaysSince1970, KnownDays) {
  struct Case {
    int16_t Year;
    uint16_t Month, Day;
    uint32_t Expected;
  };
  const std::vector<Case> cases = {
      {1970, 1, 1, 0},        {1970, 12, 31, 364},
      {1971, 1, 1, 365},      {1972, 3, 1, 790},  // 1972 is a leap year
      {1973, 1, 1, 1096},     {2000, 3, 1, 11017},
      {2000, 2, 29, 11016},   {1969, 12, 31, 364},   // earlier years count only their own days
      {1968, 12, 31, 365},    {1980, 0, 0, 3651},    // a zero file time stamp
      {0, 0, 0, 0xFFFFFFFFu},                        // day 0 is the day before the first
      {2000, 13, 1, 10958},                          // month 13: no month days, but the leap day
      {1999, 13, 1, 10592},                          // and none in a common year
      {1999, 0, 1, 10592},    {2001, 1, 40, 11362},  // days are not checked against the month
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysSince1970(c.Year, c.Month, c.Day), c.Expected) << c.Year << "-" << c.Month << "-" << c.Day;
  }
}

// The first day of every year the field holds is the year-by-year count
// of the days before it.
TEST(DaysSince1970, EveryYearStartsAfterTheDaysOfTheYearsBefore) {
  uint32_t days = 0;
  for (int year = 1970; year <= INT16_MAX; ++year) {
    ASSERT_EQ(DaysSince1970(static_cast<int16_t>(year), 1, 1), days) << year;
    ASSERT_EQ(DaysSince1970(static_cast<int16_t>(year), 12, 31), days + (IsLeapYear(static_cast<int16_t>(year)) ? 365 : 364)) << year;
    days += IsLeapYear(static_cast<int16_t>(year)) ? 366 : 365;
  }
  for (int year = INT16_MIN; year < 1970; ++year) {
    ASSERT_EQ(DaysSince1970(static_cast<int16_t>(year), 3, 1), IsLeapYear(static_cast<int16_t>(year)) ? 60u : 59u) << year;
  }
}

TEST(ToEpochSeconds, KnownMomentsAndWrapAround) {
  struct Case {
    int16_t Year;
    uint16_t Month, Day, Hour, Minute, Second;
    uint32_t Expected;
  };
  const std::vector<Case> cases = {
      {1970, 1, 1, 0, 0, 0, 0},
      {2000, 3, 1, 0, 0, 0, 951868800u},
      {1995, 6, 15, 12, 30, 0, 803219400u},
      {1980, 0, 0, 0, 0, 0, 315446400u},
      {0, 0, 0, 0, 0, 0, 4294880896u},  // -86400 modulo 2^32
      {2038, 1, 19, 3, 14, 7, 2147483647u},
      {2038, 1, 19, 3, 14, 8, 2147483648u},  // first value negative when signed
      {2106, 2, 7, 6, 28, 15, 4294967295u},
      {2106, 2, 7, 6, 28, 16, 0},  // wraps
      {2106, 2, 7, 6, 28, 20, 4},
      {1970, 1, 1, 25, 61, 62, 25 * 3600 + 61 * 60 + 62},  // no range checks
      {1970, 1, 1, 65535, 0, 0, 65535u * 3600u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToEpochSeconds(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second), c.Expected)
        << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Hour << ":" << c.Minute << ":" << c.Second;
  }
}

// Every day from 1970 to 2105 against the C library's own arithmetic.
TEST(ToEpochSeconds, AgreesWithTheCLibraryOverTheWholeRange) {
  for (int year = 1970; year <= 2105; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
        time_t expected = timegm(&tm);
        if (tm.tm_mday != day) continue;  // no such day in this month
        ASSERT_EQ(ToEpochSeconds(static_cast<int16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                                 23, 59, 58),
                  static_cast<uint32_t>(expected))
            << year << "-" << month << "-" << day;
      }
    }
  }
}

// Back from seconds: every day of the signed range the BBS reads its dates
// in (1901-12-13 to 2038-01-19), at its first and last second, checked
// against the C library's own calendar.
TEST(FromEpochSeconds, AgreesWithTheCLibraryOverTheWholeRange) {
  constexpr int64_t First = INT32_MIN, Last = INT32_MAX;
  for (int64_t day = First / 86400 - 1; day * 86400 <= Last; ++day) {
    for (int64_t second : {day * 86400, day * 86400 + 86399}) {
      if (second < First || second > Last) continue;
      time_t when = static_cast<time_t>(second);
      std::tm expected{};
      gmtime_r(&when, &expected);
      CalendarTime t = FromEpochSeconds(static_cast<int32_t>(second));
      ASSERT_EQ(t.Year, expected.tm_year + 1900) << second;
      ASSERT_EQ(t.Month, expected.tm_mon + 1) << second;
      ASSERT_EQ(t.Day, expected.tm_mday) << second;
      ASSERT_EQ(t.Hour, expected.tm_hour) << second;
      ASSERT_EQ(t.Minute, expected.tm_min) << second;
      ASSERT_EQ(t.Second, expected.tm_sec) << second;
    }
  }
}

// A stored 0xFFFEAE80 (the all-zero date) is the last day of 1969.
TEST(FromEpochSeconds, StoredValuesFromTwoToTheThirtyFirstLieBefore1970) {
  CalendarTime t = FromEpochSeconds(static_cast<int32_t>(0xFFFEAE80u));
  EXPECT_EQ(std::vector<int>({t.Year, t.Month, t.Day, t.Hour}), std::vector<int>({1969, 12, 31, 0}));
  t = FromEpochSeconds(static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(std::vector<int>({t.Year, t.Month, t.Day}), std::vector<int>({1901, 12, 13}));
}

TEST(NowEpochSeconds, IsTheLocalClockWithoutTimeZone) {
  time_t before = time(nullptr);
  EpochSeconds now = NowEpochSeconds();
  time_t after = time(nullptr);
  std::tm local{};
  localtime_r(&before, &local);
  uint32_t low = static_cast<uint32_t>(timegm(&local));
  localtime_r(&after, &local);
  uint32_t high = static_cast<uint32_t>(timegm(&local));
  EXPECT_GE(now, low);
  EXPECT_LE(now, high);
}

}  // namespace
