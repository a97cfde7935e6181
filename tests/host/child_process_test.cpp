// Child programs run unattended: no input, their own process group, and a
// time limit that stops the whole group.
#include "host/process/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "host/process/terminal.h"
#include "temp_tree.h"
#include "testlib/run_child.h"

namespace {

ChildOutcome Shell(const std::string& line) { return RunChildProgram({"/bin/sh", "-c", line}); }

double SecondsOf(const std::function<void()>& body) {
  auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A process that is gone or only waits to be reaped.
bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  if (!(stat >> pidText >> name >> state)) return true;
  return state == "Z" || state == "X";
}

pid_t PidFrom(const std::string& path) {
  std::ifstream in(path);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

struct LimitedRun {
  ChildOutcome Outcome;
  double Seconds = 0;
  pid_t Sleeper = 0;  // the background job's process, 0 when unknown
};

// Runs "JOB & wait" through the shell under a time limit of one second,
// where the job is a long sleep; how it ended, how long it took and the
// job's process.
LimitedRun RunWithOneSecondLimit(const std::string& job) {
  TempTree tree;
  ScopedEnv limit("ZELK_CHILD_TIMEOUT", "1");
  std::string pidFile = tree.Path("sleeper");
  LimitedRun run;
  run.Seconds = SecondsOf([&] { run.Outcome = Shell(job + " & echo $! > " + pidFile + "; wait"); });
  run.Sleeper = PidFrom(pidFile);
  return run;
}

}  // namespace

TEST(ChildProcess, InputIsEmptyAndTheGroupIsItsOwn) {
  TempTree tree;
  std::string out = tree.Path("out");
  ChildOutcome outcome =
      Shell("read line; echo $? > " + out + "; cut -d' ' -f5 /proc/$$/stat >> " + out + "; echo $$ >> " + out);
  EXPECT_EQ(outcome.StartError, 0);
  EXPECT_FALSE(outcome.Stopped);
  std::ifstream in(out);
  int readStatus = -1;
  pid_t group = 0, shell = 0;
  in >> readStatus >> group >> shell;
  EXPECT_EQ(readStatus, 1) << "read must meet the end of the input";
  EXPECT_EQ(group, shell) << "the shell leads a group of its own";
  EXPECT_NE(group, getpgrp());
}

TEST(ChildProcess, AStartThatFailsGivesTheDosError) {
  ChildOutcome outcome = RunChildProgram({"/nonexistent/archiver", "x"});
  EXPECT_EQ(outcome.StartError, 2);
  EXPECT_FALSE(outcome.Stopped);
  EXPECT_EQ(RunChildProgram({}).StartError, 2);
}

TEST(ChildProcess, TheTimeLimitStopsTheWholeGroup) {
  LimitedRun run = RunWithOneSecondLimit("sleep 1000");
  EXPECT_TRUE(run.Outcome.Stopped);
  EXPECT_GE(run.Seconds, 0.9);
  EXPECT_LT(run.Seconds, 4.0);
  ASSERT_GT(run.Sleeper, 0);
  EXPECT_TRUE(ProcessGone(run.Sleeper));
}

TEST(ChildProcess, WhatIgnoresTheTerminationIsKilledFiveSecondsLater) {
  // The shell and its sleep both ignore SIGTERM.
  LimitedRun run = RunWithOneSecondLimit("trap '' TERM; sleep 1000");
  EXPECT_TRUE(run.Outcome.Stopped);
  EXPECT_GE(run.Seconds, 5.9);
  EXPECT_LT(run.Seconds, 9.0);
  ASSERT_GT(run.Sleeper, 0);
  EXPECT_TRUE(ProcessGone(run.Sleeper));
}

TEST(ChildProcess, ALeaderThatEndsAtTheTerminationDoesNotSaveItsGroup) {
  // Only the background sleep ignores SIGTERM; the shell ends at once.
  LimitedRun run = RunWithOneSecondLimit("(trap '' TERM; exec sleep 1000)");
  EXPECT_TRUE(run.Outcome.Stopped);
  EXPECT_GE(run.Seconds, 5.9);
  ASSERT_GT(run.Sleeper, 0);
  EXPECT_TRUE(ProcessGone(run.Sleeper));
}

TEST(ChildProcess, ZeroMeansNoLimit) {
  ScopedEnv limit("ZELK_CHILD_TIMEOUT", "0");
  EXPECT_EQ(ChildTimeLimitSeconds(), 0);
  ChildOutcome outcome = Shell("sleep 1.2");
  EXPECT_FALSE(outcome.Stopped);
}

TEST(ChildProcess, TheLimitIsReadFromTheEnvironment) {
  const std::pair<const char*, int> cases[] = {
      {"5", 5}, {"0", 0}, {"", 120}, {"-3", 120}, {"ten", 120}, {"7s", 120}, {"99999999999", 120},
  };
  for (const auto& [text, seconds] : cases) {
    ScopedEnv limit("ZELK_CHILD_TIMEOUT", text);
    EXPECT_EQ(ChildTimeLimitSeconds(), seconds) << text;
  }
  unsetenv("ZELK_CHILD_TIMEOUT");
  EXPECT_EQ(ChildTimeLimitSeconds(), 120);
}

TEST(ChildProcess, CtrlBreakStopsTheChild) {
  ScopedEnv limit("ZELK_CHILD_TIMEOUT", "100");
  double seconds = SecondsOf([] {
    ChildResult child = RunInChild([] {
      InstallBreakHandler();
      ChildOutcome outcome = Shell("kill -INT $PPID; sleep 1000");
      _exit((outcome.Stopped ? 0 : 1) + (BreakPending() ? 0 : 2));
    });
    EXPECT_EQ(child.ExitCode, 0) << child.Signal;
  });
  // Well short of the 100-second limit; loose enough for a loaded machine.
  EXPECT_LT(seconds, 30.0);
}

TEST(ChildProcess, ARunEndedBySigtermTakesTheChildGroupWithIt) {
  TempTree tree;
  ScopedEnv limit("ZELK_CHILD_TIMEOUT", "100");
  std::string pidFile = tree.Path("sleeper");
  ChildResult child = RunInChild([&] {
    Shell("exec >/dev/null 2>&1; sleep 1000 & echo $! > " + pidFile + "; kill -TERM $PPID; wait");
    _exit(0);
  });
  EXPECT_EQ(child.Signal, SIGTERM) << "exit code " << child.ExitCode;
  pid_t sleeper = PidFrom(pidFile);
  ASSERT_GT(sleeper, 0);
  for (int i = 0; i < 200 && !ProcessGone(sleeper); ++i) usleep(10000);
  EXPECT_TRUE(ProcessGone(sleeper));
  if (!ProcessGone(sleeper)) kill(sleeper, SIGKILL);

  // Outside a child's run the signals are as they were.
  Shell("true");
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}
