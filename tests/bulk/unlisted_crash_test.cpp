// zelk-files unlisted --write killed, or the power lost, at every change it
// makes to the disk: no FILES.BB? is ever there in part, and the run after
// it leaves what an undisturbed run leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulk/files_run.h"
#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::RunFiles;

constexpr const char* WholeList = "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n";

void WriteArea(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{"Utilities", "UTILS", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(bbs.Host("BBS/UTILS.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/UTILS.FBE"), std::vector<ExtDescRecord>{});
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) WriteBytes(bbs.Host(std::string("FILES/") + name), "x");
}

FilesRun RunWithFault(const TestBbs& bbs, const std::vector<std::string>& args, const std::string& fault) {
  return RunFiles(bbs, args, {{"ZELK_FAULT", fault}}, ZELK_FILES_FAULTS_BINARY);
}

int64_t CountedChanges(const TestBbs& bbs, const std::vector<std::string>& args) {
  TempDir countDir("zelk-files-count");
  std::string countPath = countDir.Path("count");
  FilesRun run = RunWithFault(bbs, args, "count:" + countPath);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  return std::stoll(ReadBytes(countPath));
}

TEST(FilesUnlistedCrash, KilledOrPowerLostAtEveryChangeLeavesNoPartialList) {
  TestBbs bbs;
  WriteArea(bbs);
  const std::vector<std::string> args = {"unlisted", "--write"};
  TreeSnapshot initial = SnapshotTree(bbs);
  int64_t changes = CountedChanges(bbs, args);
  TreeSnapshot undisturbed = SnapshotTree(bbs);
  ASSERT_EQ(undisturbed.at("FILES/FILES.BBS").Bytes, WholeList);
  // Write the unnamed temporary, flush it, name it, flush the directory.
  ASSERT_GE(changes, 4);
  for (int64_t n = 1; n <= changes; ++n) {
    for (const std::string& fault : {KillAt(n), PowerLossAt(n), DataLostAt(n)}) {
      SCOPED_TRACE(fault);
      RestoreTree(bbs, initial);
      FilesRun killed = RunWithFault(bbs, args, fault);
      EXPECT_NE(killed.ExitCode, 0) << "killed at " << n;
      TreeSnapshot between = SnapshotTree(bbs);
      auto list = between.find("FILES/FILES.BBS");
      if (list != between.end()) {
        EXPECT_EQ(list->second.Bytes, WholeList) << "killed at " << n;
      }
      EXPECT_EQ(between.size(), list == between.end() ? initial.size() : undisturbed.size()) << "killed at " << n;
      if (list == between.end()) {
        FilesRun rerun = RunFiles(bbs, args);
        EXPECT_EQ(rerun.ExitCode, 0) << rerun.Err;
      }
      EXPECT_EQ(DescribeDifferences(undisturbed, SnapshotTree(bbs)), "") << "killed at " << n;
    }
  }
}

// A full disk at any change: the run says so, exits 1, and leaves no list.
TEST(FilesUnlistedCrash, DiskFullAtEveryChangeLeavesNoList) {
  TestBbs bbs;
  WriteArea(bbs);
  const std::vector<std::string> args = {"unlisted", "--write"};
  TreeSnapshot initial = SnapshotTree(bbs);
  int64_t changes = CountedChanges(bbs, args);
  // The last change flushes the directory after the list has its name.
  for (int64_t n = 1; n < changes; ++n) {
    RestoreTree(bbs, initial);
    FilesRun failed = RunWithFault(bbs, args, FailAt(n, 101));
    EXPECT_EQ(failed.ExitCode, 1) << "failed at " << n;
    EXPECT_NE(failed.Err.find("disk write error"), std::string::npos) << failed.Err;
    EXPECT_EQ(DescribeDifferences(initial, SnapshotTree(bbs)), "") << "failed at " << n;
  }
}

}  // namespace
