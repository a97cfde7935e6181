// zelk-files convert run as a program: lists of other dialects become the
// import's form, zelk /I then gives every file its whole description, and
// what cannot be placed is named with its line number.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bulk/files_run.h"
#include "testlib/bbs_builder.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::LinesWith;
using filestest::RunFiles;

// A BBS of one area, UTILS, whose files lie in C:\FILES\ and whose listing is empty.
void WriteEmptyArea(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{"Utilities", "UTILS", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteRecords(bbs.Host("BBS/UTILS.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/UTILS.FBE"), std::vector<ExtDescRecord>{});
}

TEST(FilesConvert, ColumnsListImportsWithWholeDescriptions) {
  TestBbs bbs;
  WriteEmptyArea(bbs);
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
                                  "LAST.ZIP no line end\x1a"
                                  "AFTER.ZIP after the end");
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

// A list written on Linux: its letters arrive as the code page's, and
// what the code page lacks is named with its line.
TEST(FilesConvert, Utf8ListBecomesCodePage437) {
  TestBbs bbs;
  WriteBytes(bbs.Host("utf8.lst"), "CAFE.ZIP Caf\xc3\xa9 au lait\n| na\xc3\xafve \xe2\x82\xacuro\nPLAIN.ZIP plain\n");
  FilesRun run = RunFiles(bbs, {"convert", bbs.Host("utf8.lst")});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_EQ(run.Out, "CAFE.ZIP Caf\x82 au lait\n| na\x8bve ?uro\nPLAIN.ZIP plain\n");
  EXPECT_EQ(LinesWith(run.Err, "UTF-8 (--encoding=utf-8)"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 2: U+20AC"), 1) << run.Err;

  // Told otherwise, the bytes are taken as they are.
  FilesRun asIs = RunFiles(bbs, {"convert", "--encoding=cp437", bbs.Host("utf8.lst")});
  EXPECT_EQ(asIs.ExitCode, 0) << asIs.Err;
  EXPECT_EQ(asIs.Out, ReadBytes(bbs.Host("utf8.lst")));
  EXPECT_EQ(LinesWith(asIs.Err, "encoding"), 0) << asIs.Err;

  // A list in code page 437 stays as it is.
  WriteBytes(bbs.Host("dos.lst"), "CAFE.ZIP Caf\x82 \xcd\xcd\r\n");
  FilesRun dos = RunFiles(bbs, {"convert", bbs.Host("dos.lst")});
  EXPECT_EQ(dos.ExitCode, 0) << dos.Err;
  EXPECT_EQ(dos.Out, "CAFE.ZIP Caf\x82 \xcd\xcd\n");
  EXPECT_EQ(LinesWith(dos.Err, "code page 437 (--encoding=cp437)"), 1) << dos.Err;
}

// A list in the import's own form whose descriptions start with a year and
// a version, with download counters, names without an extension, control
// bytes: each guessed right, or named with its line.
TEST(FilesConvert, NativeListIsGuessedRightOrToldLineByLine) {
  TestBbs bbs;
  WriteBytes(bbs.Host("FILES/readme"), "x");
  WriteBytes(bbs.Host("FILES/list"),
             "GAMES.ZIP [05] 1993 games of the year\r\n"
             "| twelve of them\r\n"
             "PKZ.EXE [12] 2.04g of the packer\r\n"
             "readme [00] read this first\r\n"
             "NOTES [03] the notes\r\n"
             "| their further line\r\n"
             "BELL.ZIP [01] rings\x07 twice\r\n");
  FilesRun run = RunFiles(bbs, {"convert", bbs.Host("FILES/list")});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_EQ(run.Out,
            "GAMES.ZIP 1993 games of the year\n| twelve of them\n"
            "PKZ.EXE 2.04g of the packer\n"
            "readme. read this first\n"
            "BELL.ZIP rings  twice\n");
  EXPECT_EQ(LinesWith(run.Err, "native dialect"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 4: \"readme\" taken for a file without an extension"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err,
                      "line 5 left out: its first word holds no dot, so it names no file (a file without an "
                      "extension is written NOTES.)"),
            1)
      << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 6 left out: a further line of line 5"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 7: a control byte \\x07 written as a blank"), 1) << run.Err;

  // Asked for by name, the import's own form keeps what the import keeps.
  FilesRun native = RunFiles(bbs, {"convert", "--from=native", bbs.Host("FILES/list")});
  EXPECT_EQ(native.Out.substr(0, 38), "GAMES.ZIP [05] 1993 games of the year\n") << native.Out;
}

// convert LIST > LIST: the shell has emptied the list before the program
// runs; it says so instead of reporting an empty success. With >> nothing
// is lost, and the list is left alone.
TEST(FilesConvert, RefusesToWriteOverItsOwnList) {
  TestBbs bbs;
  const std::string list = bbs.Host("FILES.BBS");
  for (const char* redirect : {">", ">>"}) {
    WriteBytes(list, "A.ZIP first\r\n");
    RunResult run = RunProgram(
        "/bin/sh", bbs,
        {"-c", std::string("exec \"$0\" convert \"$1\" ") + redirect + " \"$1\" 2>&1", ZELK_FILES_BINARY, list});
    SCOPED_TRACE(redirect);
    EXPECT_EQ(run.ExitCode, 2);
    std::string after = ReadBytes(list);
    EXPECT_NE(after.find("standard output is " + list + " itself"), std::string::npos) << after;
    if (std::string(redirect) == ">>") {
      EXPECT_EQ(after.substr(0, 13), "A.ZIP first\r\n");
    }
  }
}

// --in-place: the list itself is replaced, whole, with DOS line ends; when
// a line would be lost it is left as it was.
TEST(FilesConvert, InPlaceReplacesTheListOnlyWhenNothingIsLost) {
  TestBbs bbs;
  const std::string list = bbs.Host("LISTS/FILES.BBS");
  const std::string columns = "GAME.EXE     3,000  03-03-95  A game\r\n             second line\r\n";
  WriteBytes(list, columns);
  FilesRun run = RunFiles(bbs, {"convert", "--in-place", list});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(ReadBytes(list), "GAME.EXE A game\r\n| second line\r\n");
  EXPECT_EQ(LinesWith(run.Err, "rewritten"), 1) << run.Err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(bbs.Host("LISTS"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"FILES.BBS"});  // no temporary left

  const std::string withHeading = "Files of the month\r\n" + columns;
  WriteBytes(list, withHeading);
  FilesRun kept = RunFiles(bbs, {"convert", "--in-place", list});
  EXPECT_EQ(kept.ExitCode, 1);
  EXPECT_EQ(ReadBytes(list), withHeading);
  EXPECT_EQ(LinesWith(kept.Err, "left as it was"), 1) << kept.Err;

  // A read-only list is not written, not even by root.
  WriteBytes(list, columns);
  ASSERT_EQ(chmod(list.c_str(), 0444), 0);
  FilesRun readOnly = RunFiles(bbs, {"convert", "--in-place", list});
  EXPECT_EQ(readOnly.ExitCode, 1);
  EXPECT_EQ(ReadBytes(list), columns);
  EXPECT_EQ(LinesWith(readOnly.Err, "access denied; it is left as it was"), 1) << readOnly.Err;
}

// --set-times: the files take the list's dates, and the import then gives
// them those dates in the listing.
TEST(FilesConvert, SetTimesGivesTheFilesTheListsDates) {
  TestBbs bbs;
  WriteEmptyArea(bbs);
  for (const char* name : {"game.exe", "TOOL.ZIP", "readme"}) WriteBytes(bbs.Host(std::string("FILES/") + name), "x");
  WriteBytes(bbs.Host("FILES/other.lst"),
             "GAME.EXE     3,000  03-03-95  A game\r\n"
             "TOOL.ZIP       12K  1995-01-02 10:30pm  A tool\r\n"
             "README       1,000  12-24-95  Read this\r\n"
             "GONE.ZIP     1,000  12-24-95  Not there\r\n"
             "BAD.ZIP      1,000  02-30-95  No such day\r\n");
  FilesRun run = RunFiles(bbs, {"convert", "--set-times", bbs.Host("FILES/other.lst")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "3 files' times set"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 4: GONE.ZIP is not in the list's directory"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "line 5: BAD.ZIP: its date is no day"), 1) << run.Err;
  struct Expected {
    const char* Name;
    time_t Seconds;
  };  // TZ=UTC
  for (const Expected& e :
       {Expected{"game.exe", 794188800}, Expected{"TOOL.ZIP", 789085800}, Expected{"readme", 819763200}}) {
    struct stat st;
    ASSERT_EQ(stat(bbs.Host(std::string("FILES/") + e.Name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, e.Seconds) << e.Name;
  }
  // A second run finds the times set and changes nothing.
  EXPECT_EQ(LinesWith(RunFiles(bbs, {"convert", "--set-times", bbs.Host("FILES/other.lst")}).Err, "0 files' times set"),
            1);

  WriteBytes(bbs.Host("FILES/FILES.BBS"), run.Out);
  ASSERT_EQ(RunZelk(bbs, {"/I"}).ExitCode, 0);
  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/UTILS.FB"));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].FileDate(), 794188800u);
  EXPECT_EQ(listing[1].FileDate(), 789085800u);
  EXPECT_EQ(listing[2].FileDate(), 819763200u);

  WriteBytes(bbs.Host("FILES/nodates.lst"), "GAME.EXE A game\r\n");
  FilesRun none = RunFiles(bbs, {"convert", "--set-times", bbs.Host("FILES/nodates.lst")});
  EXPECT_EQ(LinesWith(none.Err, "no entry of the list has a date column"), 1) << none.Err;
}

}  // namespace
