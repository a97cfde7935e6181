// The command line of zelk-files: help, version, usage errors and a BBS
// that is not there, with the exit codes the other tools use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bulk/files_run.h"
#include "testlib/bbs_builder.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::RunFiles;

TEST(FilesCommand, HelpVersionAndUsageErrors) {
  TestBbs bbs;
  for (const char* help : {"--help", "-h"}) {
    FilesRun run = RunFiles(bbs, {help});
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* job : {"unlisted", "convert", "export", "dupes"})
      EXPECT_NE(run.Out.find(job), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
  }
  FilesRun subHelp = RunFiles(bbs, {"unlisted", "--help"});
  EXPECT_EQ(subHelp.ExitCode, 0);
  EXPECT_NE(subHelp.Out.find("--ignore"), std::string::npos) << subHelp.Out;

  FilesRun version = RunFiles(bbs, {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "zelk-files 1.00\n");

  for (const std::vector<std::string>& wrong : {std::vector<std::string>{},
                                                {"nosuchjob"},
                                                {"unlisted", "--nosuch"},
                                                {"convert"},
                                                {"convert", "--from=klingon", "x"}}) {
    FilesRun run = RunFiles(bbs, wrong);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("zelk-files: "), std::string::npos);
  }
}

TEST(FilesCommand, NoBbsIsExitCodeThreeWithOneLine) {
  TestBbs bbs;  // nothing written: no CONFIG.KS anywhere
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"unlisted"}, {"--bbs", "C:\\NOWHERE", "unlisted"}, {"/P:C:\\BBS", "unlisted"}}) {
    FilesRun run = RunFiles(bbs, args);
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_NE(run.Err.find("no CONFIG.KS"), std::string::npos) << run.Err;
  }
}

// --bbs names the one directory looked at: with a BBS where KESTRAND points,
// a --bbs without CONFIG.KS still finds none.
TEST(FilesCommand, BbsOptionFallsBackToNothing) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{"Area", "AREA", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(bbs.Host("BBS/AREA.FB"), std::vector<FileRecord>{});
  WriteBytes(bbs.Host("EMPTY/readme.txt"), "not a BBS");
  ASSERT_EQ(RunFiles(bbs, {"unlisted"}).ExitCode, 0);
  FilesRun run = RunFiles(bbs, {"--bbs", "C:\\EMPTY", "unlisted"});
  EXPECT_EQ(run.ExitCode, 3) << run.Err;
  EXPECT_NE(run.Err.find("no CONFIG.KS in C:\\EMPTY\\"), std::string::npos) << run.Err;
}

}  // namespace
