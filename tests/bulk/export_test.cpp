// zelk-files export run as a program: ALLFILES and NEWFILES as callers
// download them, and the FILES.BBS form, which zelk /I on another BBS turns
// back into the same names, descriptions and extended lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulk/files_run.h"
#include "testlib/bbs_builder.h"
#include "util/calendar.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::RunFiles;

constexpr uint32_t June1995 = 802008000;  // 1995-06-01 12:00:00

// UTILS: a file with colour codes, an e acute (code page 437 0x82) and
// seven further lines in two blocks; a lower-case name; a name without
// extension; an offline file. EMPTY: a listing without records.
void WriteArea(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{"|11Utilities", "UTILS", "C:\\FILES\\", "C:\\BBS\\", 0},
                         AreaSpec{"Empty", "EMPTY", "C:\\FILES\\", "C:\\BBS\\", 0}});
  std::vector<FileRecord> files = {
      MakeFileRecord(BlankFilled("VIEW.ZIP"), "|15Views caf\x82 |09archives", 0, 1234),
      MakeFileRecord("tool    .zip", "lower case", -1, 10),
      MakeFileRecord("README  .", "no extension", -1, 20),
      MakeFileRecord(BlankFilled("GONE.ZIP"), "offline", -1, 30),
  };
  for (FileRecord& f : files) {
    f.SetFileDate(June1995);
    f.SetUploadDate(June1995);
  }
  files[3].SetFlags(FlagOffline);
  WriteRecords(bbs.Host("BBS/UTILS.FB"), files);
  WriteRecords(
      bbs.Host("BBS/UTILS.FBE"),
      std::vector<ExtDescRecord>{MakeExtBlock("VIEW.ZIP", {"|14line 2", "line 3", "", "line 5", "   line 6"}, 1),
                                 MakeExtBlock("VIEW.ZIP", {"line 7", "line 8"}, -1)});
  WriteRecords(bbs.Host("BBS/EMPTY.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/EMPTY.FBE"), std::vector<ExtDescRecord>{});
}

TEST(FilesExport, AllFilesInCodePage437OrUtf8) {
  TestBbs bbs;
  WriteArea(bbs);
  FilesRun run = RunFiles(bbs, {"export"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string indent(38, ' ');
  std::string area =
      "\r\n================================================================================\r\n"
      "Area 1: Utilities (UTILS)\r\n"
      "================================================================================\r\n"
      "VIEW.ZIP            1234  1995-06-01  Views caf\x82 archives\r\n" +
      indent + "line 2\r\n" + indent + "line 3\r\n" + indent + "\r\n" + indent + "line 5\r\n" + indent +
      "   line 6\r\n" + indent + "line 7\r\n" + indent + "line 8\r\n" +
      "tool.zip              10  1995-06-01  lower case\r\n"
      "README.               20  1995-06-01  no extension\r\n"
      "GONE.ZIP         offline  1995-06-01  offline\r\n";
  EXPECT_EQ(run.Out.substr(0, 11), "All files, ");
  EXPECT_NE(run.Out.find(area), std::string::npos) << run.Out;
  // An area without files is left out.
  EXPECT_EQ(run.Out.find("EMPTY"), std::string::npos);

  FilesRun utf8 = RunFiles(bbs, {"export", "--utf8", "UTILS"});
  EXPECT_NE(utf8.Out.find("VIEW.ZIP            1234  1995-06-01  Views caf\xc3\xa9 archives\n"), std::string::npos)
      << utf8.Out;
  EXPECT_EQ(utf8.Out.find('\r'), std::string::npos);
  EXPECT_EQ(utf8.Out.find("EMPTY"), std::string::npos);
}

TEST(FilesExport, NewFilesAreThoseUploadedWithinTheDays) {
  TestBbs bbs;
  WriteArea(bbs);
  std::vector<FileRecord> files = ReadRecords<FileRecord>(bbs.Host("BBS/UTILS.FB"));
  // The BBS's clock: seconds since 1970 in local time, here UTC.
  uint32_t now = uint32_t(time(nullptr));
  files[1].SetUploadDate(now - 2 * 86400);
  files[2].SetUploadDate(now - 9 * 86400);
  WriteRecords(bbs.Host("BBS/UTILS.FB"), files);
  FilesRun run = RunFiles(bbs, {"export", "--new=7"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out.substr(0, 33), "Files uploaded in the last 7 days");
  EXPECT_NE(run.Out.find("tool.zip"), std::string::npos) << run.Out;
  for (const char* old : {"VIEW.ZIP", "README.", "GONE.ZIP", "EMPTY"})
    EXPECT_EQ(run.Out.find(old), std::string::npos) << old;
}

TEST(FilesExport, FilesBbsFormImportsIntoAnotherBbsAsItWas) {
  TestBbs bbs;
  WriteArea(bbs);
  FilesRun run = RunFiles(bbs, {"export", "--format=files.bbs", "utils"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out.substr(0, 49), "VIEW.ZIP |15Views caf\x82 |09archives\r\n| |14line 2\r\n");

  TestBbs other;
  WriteStandardBbs(other, {AreaSpec{"New", "NEW", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(other.Host("BBS/NEW.FB"), std::vector<FileRecord>{});
  WriteRecords(other.Host("BBS/NEW.FBE"), std::vector<ExtDescRecord>{});
  for (const char* name : {"view.zip", "tool.zip", "README", "gone.zip"})
    WriteBytes(other.Host(std::string("FILES/") + name), "x");
  WriteBytes(other.Host("FILES/FILES.BBS"), run.Out);
  ASSERT_EQ(RunZelk(other, {"/I"}).ExitCode, 0);

  std::vector<FileRecord> before = ReadRecords<FileRecord>(bbs.Host("BBS/UTILS.FB"));
  std::vector<FileRecord> after = ReadRecords<FileRecord>(other.Host("BBS/NEW.FB"));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].Name(), before[i].Name()) << i;
    EXPECT_EQ(after[i].Description(), before[i].Description()) << i;
  }
  // The seven further lines, the empty one among them, in two blocks again.
  std::vector<ExtDescRecord> blocks = ReadRecords<ExtDescRecord>(other.Host("BBS/NEW.FBE"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].Line(1).Str(), "|14line 2");
  EXPECT_EQ(blocks[0].Line(3).Str(), "");
  EXPECT_EQ(blocks[0].Line(4).Str(), "line 5");
  EXPECT_EQ(blocks[0].Line(5).Str(), "   line 6");  // its indentation kept
  EXPECT_EQ(blocks[1].Line(2).Str(), "line 8");
  EXPECT_EQ(after[1].ExtDescStart(), -1);

  EXPECT_EQ(RunFiles(bbs, {"export", "--format=files.bbs"}).ExitCode, 2);
}

// An entry imported with /IM while its file was missing has no file date:
// the column stays empty instead of showing the day before 1970.
TEST(FilesExport, AnEntryWithoutFileDateShowsNone) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{"Area", "AREA", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(bbs.Host("BBS/AREA.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/AREA.FBE"), std::vector<ExtDescRecord>{});
  WriteBytes(bbs.Host("FILES/FILES.BBS"), "LOST.ZIP was never here\r\n");
  ASSERT_EQ(RunZelk(bbs, {"/I", "/IM"}).ExitCode, 0);
  ASSERT_EQ(ReadRecords<FileRecord>(bbs.Host("BBS/AREA.FB")).size(), 1u);
  FilesRun run = RunFiles(bbs, {"export", "--format=all-files"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("LOST.ZIP         offline              was never here\r\n"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("1969"), std::string::npos) << run.Out;
}

// A line end or Ctrl-Z stored in a text would cut the list's line: a blank
// takes its place.
TEST(FilesExport, LineEndsInsideTextsBecomeBlanks) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{"Area", "AREA", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(bbs.Host("BBS/AREA.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("A.ZIP"),
                                                                               "one\rtwo\nthree\x1a"
                                                                               "four",
                                                                               -1, 1)});
  WriteRecords(bbs.Host("BBS/AREA.FBE"), std::vector<ExtDescRecord>{});
  FilesRun run = RunFiles(bbs, {"export", "--format=files.bbs", "1"});
  EXPECT_EQ(run.Out, "A.ZIP one two three four\r\n");
}

}  // namespace
