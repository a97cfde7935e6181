// One run at a time per BBS: runs that overlap on the same BBS, as two cron
// jobs or cron and the operator would start them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

const std::vector<std::string> Work = {"/F", "/S", "/E"};

// Two areas whose listings are out of name order, with descriptions to
// reformat and chains stored in the reverse order of their files.
void WriteBusyBbs(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{.ListingName = "AREA1"}, AreaSpec{.ListingName = "AREA2"}});
  for (const char* area : {"AREA1", "AREA2"}) {
    const int count = 200;
    std::vector<FileRecord> files;
    std::vector<ExtDescRecord> blocks;
    for (int i = 0; i < count; ++i) {
      std::string name = "F" + std::to_string(count - i) + ".ZIP";
      files.push_back(MakeFileRecord(BlankFilled(name), "a FILE to sort", count - 1 - i));
    }
    for (int i = 0; i < count; ++i) {
      blocks.push_back(MakeExtBlock("F", {"more ABOUT file " + std::to_string(i)}, -1));
    }
    WriteRecords(bbs.Host(std::string("BBS/") + area + ".FB"), files);
    WriteRecords(bbs.Host(std::string("BBS/") + area + ".FBE"), blocks);
  }
}

using BbsContent = std::map<std::string, std::string>;

// Every file of the BBS directory, name and content.
BbsContent BbsFiles(const TestBbs& bbs) {
  BbsContent files;
  for (const auto& entry : std::filesystem::directory_iterator(bbs.Host("BBS"))) {
    files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  }
  return files;
}

// The same files with the same bytes; a difference is named, not printed.
void ExpectSameFiles(const BbsContent& actual, const BbsContent& expected) {
  std::string names, wanted;
  for (const auto& [name, bytes] : actual) names += name + " ";
  for (const auto& [name, bytes] : expected) wanted += name + " ";
  ASSERT_EQ(names, wanted);
  for (const auto& [name, bytes] : expected) EXPECT_TRUE(actual.at(name) == bytes) << name << " differs";
}

// The BBS after undisturbed runs, one after the other.
BbsContent UndisturbedResult(int runs = 1) {
  TestBbs reference;
  WriteBusyBbs(reference);
  for (int i = 0; i < runs; ++i) {
    RunResult run = RunZelk(reference, Work);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
  }
  return BbsFiles(reference);
}

// A run whose screen dump goes to a FIFO that nobody reads yet: once it has
// written its final screen to standard output it waits there, at the very
// end of the run, still holding whatever it holds.
struct HeldRun {
  std::string Fifo;
  StartedRun Run;
  HeldRun(const TestBbs& bbs, const std::string& fifo) : Fifo(fifo) {
    EXPECT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    Run = StartZelk(bbs, Work, {{"ZELK_SCREEN_DUMP", Fifo}});
    Run.DumpPath.clear();
  }
  void WaitUntilAtItsEnd() { EXPECT_TRUE(ReadSomeOutput(Run)); }
  RunResult Release() {
    std::string dump = ReadBytes(Fifo);  // lets the run write its dump and end
    RunResult result = WaitForRun(Run);
    result.Dump.assign(dump.begin(), dump.end());
    unlink(Fifo.c_str());
    return result;
  }
};

}  // namespace

TEST(RunLock, OfTwoRunsStartedTogetherOneIsRefused) {
  auto expected = UndisturbedResult();
  TestBbs bbs;
  WriteBusyBbs(bbs);
  // The dumps go outside the BBS, so that its directory shows only its own files.
  TestBbs side;
  HeldRun first(bbs, side.Host("first.fifo"));
  HeldRun second(bbs, side.Host("second.fifo"));
  // Both have reached their end, and neither has let go of anything yet:
  // whichever took the lock first held it while the other asked for it.
  first.WaitUntilAtItsEnd();
  second.WaitUntilAtItsEnd();
  RunResult a = first.Release();
  RunResult b = second.Release();

  const RunResult& refused = a.ExitCode == 0 ? b : a;
  EXPECT_EQ(a.ExitCode + b.ExitCode, 1) << a.Output << b.Output;
  EXPECT_EQ(refused.ExitCode, 1);
  ASSERT_EQ(refused.Dump.size(), 4002u);
  EXPECT_EQ(ScreenText(refused.Dump, 22), "\xFE ERROR   - Another ZELK run is working on this BBS");
  // Standard error names the host file the lock is on.
  EXPECT_NE(refused.Output.find("zelk: Another ZELK run is working on this BBS: " + bbs.Host("BBS/CONFIG.KS") +
                                " is locked\n"),
            std::string::npos)
      << refused.Output;
  ExpectSameFiles(BbsFiles(bbs), expected);  // no temporary and no lock file either
}

TEST(RunLock, KilledRunDoesNotBlockTheNext) {
  // The run is killed once its work is done; the next one runs over it.
  auto expected = UndisturbedResult(2);
  TestBbs bbs;
  WriteBusyBbs(bbs);
  TestBbs side;
  HeldRun killed(bbs, side.Host("killed.fifo"));
  killed.WaitUntilAtItsEnd();
  kill(killed.Run.Pid, SIGKILL);
  EXPECT_EQ(WaitForRun(killed.Run).ExitCode, 128 + SIGKILL);
  unlink(killed.Fifo.c_str());
  RunResult next = RunZelk(bbs, Work);
  EXPECT_EQ(next.ExitCode, 0) << next.Output;
  ExpectSameFiles(BbsFiles(bbs), expected);
}
