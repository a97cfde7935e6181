/*
 * Checks the environment, program path, clock and exit calls against what the C library or the
 * kernel says directly. Variables are set through ScopedEnv, and a changed TZ takes effect at
 * tzset, which therefore comes before the clock is read.
 */
#include "host/process/system.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "temp_tree.h"

namespace {

TEST(GetEnvironment, GivesTheValueOrNothing) {
  ScopedEnv set("ZELK_TEST_VALUE", "C:\\BBS");
  unsetenv("ZELK_TEST_UNSET");
  EXPECT_EQ(GetEnvironment("ZELK_TEST_VALUE").Str(), "C:\\BBS");
  EXPECT_EQ(GetEnvironment("ZELK_TEST_UNSET").Str(), "");
  ScopedEnv longValue("ZELK_TEST_LONG", std::string(300, 'x'));
  EXPECT_EQ(GetEnvironment("ZELK_TEST_LONG").Str(), std::string(255, 'x'));
}

TEST(ProgramFileName, IsTheRunningExecutableWithBackslashes) {
  char host[4096];
  ssize_t n = readlink("/proc/self/exe", host, sizeof(host) - 1);
  ASSERT_GT(n, 0);
  // readlink writes no terminating zero, so the length comes from its result.
  std::string expected(host, size_t(n));
  for (char& ch : expected) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(ProgramFileName().Str(), expected);
  EXPECT_TRUE(expected.ends_with("\\zelk_tests"));
}

TEST(NowLocal, IsTheClockInTheProcessZone) {
  ScopedEnv zone("TZ", "XYZ-5");
  tzset();
  time_t before, after;
  DosDateTime now;
  do {  // again when the second turned over in between
    before = time(nullptr);
    now = NowLocal();
    after = time(nullptr);
  } while (before != after);
  tzset();
  struct tm expected;
  // XYZ-5 is five hours ahead of UTC, so shifting the time and splitting it as UTC gives the
  // expected local fields without using the zone code under test.
  time_t shifted = before + 5 * 3600;
  gmtime_r(&shifted, &expected);
  EXPECT_EQ(now.Year, expected.tm_year + 1900);
  EXPECT_EQ(now.Month, expected.tm_mon + 1);
  EXPECT_EQ(now.Day, expected.tm_mday);
  EXPECT_EQ(now.Hour, expected.tm_hour);
  EXPECT_EQ(now.Minute, expected.tm_min);
  EXPECT_EQ(now.Second, expected.tm_sec);  // not rounded like a file stamp
}

TEST(MonotonicMillis, CountsMilliseconds) {
  uint64_t start = MonotonicMillis();
  usleep(30000);
  uint64_t elapsed = MonotonicMillis() - start;
  // A count in microseconds would give about 30000 and break the upper bound, which still leaves
  // room for a slow machine.
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
}

TEST(HostExit, EndsTheProcessWithTheCode) {
  EXPECT_EXIT(HostExit(203), ::testing::ExitedWithCode(203), "");
  EXPECT_EXIT(HostExit(0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
