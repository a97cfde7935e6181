// zelk-files convert run as a program: lists of other dialects become the
// import's form, zelk /I then gives every file its whole description, and
// what cannot be placed is named with its line number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files_run.h"
#include "testlib/bbs_builder.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::LinesWith;
using filestest::RunFiles;

TEST(FilesConvert, ColumnsListImportsWithWholeDescriptions) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{"Utilities", "UTILS", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(bbs.Host("BBS/UTILS.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/UTILS.FBE"), std::vector<ExtDescRecord>{});
  for (const char* name : {"GAME.EXE", "TOOL.ZIP", "v2.ZIP"}) WriteBytes(bbs.Host(std::string("FILES/") + name), "x");
  WriteBytes(bbs.Host("other.lst"),
             "GAME.EXE     3,000  03-03-95  A game\r\n"
             "             second line of the game\r\n"
             "TOOL.ZIP   12K 1995-01-02 10:30pm\r\n"
             "             the tool's description\r\n"
             "             v2.1 is out\r\n"
             "v2.ZIP 100 01-01-96 short\r\n");
  FilesRun run = RunFiles(bbs, {"convert", bbs.Host("other.lst")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "GAME.EXE A game\n| second line of the game\nTOOL.ZIP the tool's description\n| v2.1 is out\n"
            "v2.ZIP short\n");
  EXPECT_EQ(LinesWith(run.Err, "columns dialect"), 1) << run.Err;

  WriteBytes(bbs.Host("FILES/FILES.BBS"), run.Out);
  ASSERT_EQ(RunZelk(bbs, {"/I"}).ExitCode, 0);
  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/UTILS.FB"));
  std::vector<ExtDescRecord> blocks = ReadRecords<ExtDescRecord>(bbs.Host("BBS/UTILS.FBE"));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].Name().Str(), "GAME    .EXE");
  EXPECT_EQ(listing[0].Description().Str(), "A game");
  ASSERT_GE(listing[0].ExtDescStart(), 0);
  EXPECT_EQ(blocks[size_t(listing[0].ExtDescStart())].Line(1).Str(), "second line of the game");
  EXPECT_EQ(listing[1].Description().Str(), "the tool's description");
  EXPECT_EQ(blocks[size_t(listing[1].ExtDescStart())].Line(1).Str(), "v2.1 is out");
  EXPECT_EQ(listing[2].Description().Str(), "short");
  EXPECT_EQ(listing[2].ExtDescStart(), -1);
}

// What no dialect can place is named with its number and the exit code is
// 1; everything else still comes out.
TEST(FilesConvert, UnplacedLinesAreNamedWithTheirNumbers) {
  TestBbs bbs;
  WriteBytes(bbs.Host("list"),
             "   an indented line before any entry\n"
             "Files of the month\n"
             "| a marked line under that heading\n"
             "A.ZIP first\n"
             "TOOLONGNAME.ZIP second\n"
             "   its further line\n"
             "B.ZIP third\n");
  FilesRun run = RunFiles(bbs, {"convert", "--from=indented", bbs.Host("list")});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "A.ZIP first\nB.ZIP third\n");
  for (int n : {1, 2, 3, 5, 6}) EXPECT_EQ(LinesWith(run.Err, "line " + std::to_string(n) + " left out"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 6 left out: a further line of line 5"), 1) << run.Err;
  EXPECT_EQ(run.Err.find("line 4 "), std::string::npos);
}

// NUL bytes, a line of 100,000 characters, Ctrl-Z, no line end at the end:
// a message where something is cut or changed, a complete output, never a
// crash. A control byte has no place in a description: a blank takes it.
TEST(FilesConvert, BadBytesGiveACompleteOutput) {
  TestBbs bbs;
  std::string longLine = "LONG.ZIP " + std::string(100000, 'y');
  WriteBytes(bbs.Host("bad"), std::string("NUL.ZIP has a \0 inside\r\n", 24) + longLine + "\r\n" +
                                  "LAST.ZIP no line end\x1a" "AFTER.ZIP after the end");
  FilesRun run = RunFiles(bbs, {"convert", "--from=native", bbs.Host("bad")});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_EQ(run.Out, "NUL.ZIP has a   inside\nLONG.ZIP " + std::string(246, 'y') + "\n" + "LAST.ZIP no line end\n");
  EXPECT_EQ(LinesWith(run.Err, "line 2 has 100009 characters"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 1: a control byte \\x00 written as a blank"), 1) << run.Err;

  FilesRun missing = RunFiles(bbs, {"convert", bbs.Host("nosuch")});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(LinesWith(missing.Err, "cannot read"), 1);
  EXPECT_EQ(missing.Out, "");
}

}  // namespace
