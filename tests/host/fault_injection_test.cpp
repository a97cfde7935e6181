// The fault switch: its parsing in the process, and its three effects on a
// real run (count, kill, fail).
#include "host/fault_injection.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;

namespace {

// The answers of the first `calls` checks under one ZELK_FAULT value.
std::vector<int> Answers(const char* spec, int calls) {
  if (spec) setenv("ZELK_FAULT", spec, 1);
  else unsetenv("ZELK_FAULT");
  InitFaultInjection();
  std::vector<int> answers;
  for (int k = 0; k < calls; ++k) answers.push_back(FaultCheck());
  unsetenv("ZELK_FAULT");
  InitFaultInjection();
  return answers;
}

}  // namespace

TEST(FaultInjection, ParsesTheSwitchAndAnswersEachCheck) {
  using V = std::vector<int>;
  EXPECT_EQ(Answers(nullptr, 3), (V{0, 0, 0}));
  EXPECT_EQ(Answers("fail:2:101", 4), (V{0, 101, 0, 0}));
  EXPECT_EQ(Answers("failfrom:2:100", 4), (V{0, 100, 100, 100}));
  EXPECT_EQ(Answers("count:/dev/null", 3), (V{0, 0, 0}));
  // Values that do not parse leave the switch off rather than guessing.
  for (const char* bad : {"", "kill", "kill:0", "kill:x", "fail:1", "fail:1:0", "fail:1:300",
                          "count:", "boom:1", "fail:-1:101"}) {
    EXPECT_EQ(Answers(bad, 2), (V{0, 0})) << bad;
    EXPECT_FALSE(FaultInjectionOn) << bad;
  }
}

TEST(FaultInjection, CountsKillsAndFailsARealRun) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord("B.ZIP", "second"),
                                                                  MakeFileRecord("A.ZIP", "first")});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  TreeSnapshot initial = SnapshotTree(bbs);

  Baseline base = RunUndisturbed(bbs, initial, {"/S"});
  ASSERT_EQ(base.Run.ExitCode, 0) << base.Run.Output;
  // At least the two records written back by the pass and the sorted copy.
  EXPECT_GE(base.Changes, 4);

  // Killed before its first change, the run leaves everything as it was.
  CrashOutcome killed = RunFaultedThenRerun(bbs, initial, {"/S"}, KillAt(1));
  EXPECT_EQ(killed.Faulted.ExitCode, 128 + 9);
  EXPECT_EQ(DescribeDifferences(initial, killed.Between), "");
  EXPECT_EQ(killed.Rerun.ExitCode, 0) << killed.Rerun.Output;
  EXPECT_EQ(DescribeDifferences(base.After, killed.After), "");

  // A failed change ends the run through the run-time error line.
  CrashOutcome full = RunFaultedThenRerun(bbs, initial, {"/S"}, FailAt(1, 101));
  EXPECT_EQ(full.Faulted.ExitCode, 101);
  EXPECT_NE(full.Faulted.Output.find("Runtime error 101"), std::string::npos) << full.Faulted.Output;

  EXPECT_EQ(FaultPoints(7, 3), (std::vector<int64_t>{1, 4, 7}));
  EXPECT_EQ(FaultPoints(8, 3), (std::vector<int64_t>{1, 4, 7, 8}));
}
