// zelk-files unlisted run as a program: which files of an area's directory
// it offers, why it passes the others over, the lists it writes, and that
// zelk /I then imports exactly those files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bulk/files_run.h"
#include "testlib/bbs_builder.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::LinesWith;
using filestest::LineWith;
using filestest::RunFiles;

// UTILS in FILES/UTILS, GAMES in FILES/GAMES. Listed: OLD.ZIP in the index
// only, KEPT.ZIP in the GAMES listing only (not the index), both on disk in
// UTILS in other letter cases.
void WriteTwoAreas(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{"Utilities", "UTILS", "C:\\FILES\\UTILS\\", "C:\\BBS\\", 0},
                         AreaSpec{"Games", "GAMES", "C:\\FILES\\GAMES\\", "C:\\BBS\\", 0}});
  WriteIndex(bbs, 1, {{BlankFilled("OLD.ZIP"), 0}});
  WriteRecords(bbs.Host("BBS/GAMES.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("KEPT.ZIP"), "kept")});
  WriteRecords(bbs.Host("BBS/GAMES.FBE"), std::vector<ExtDescRecord>{});
  WriteRecords(bbs.Host("BBS/UTILS.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/UTILS.FBE"), std::vector<ExtDescRecord>{});
  for (const char* name : {"old.zip", "Kept.Zip", "new.zip", "NOEXT"})
    WriteBytes(bbs.Host(std::string("FILES/UTILS/") + name), "x");
  std::filesystem::create_directories(bbs.Host("FILES/GAMES"));
}

TEST(FilesUnlisted, OffersWhatNoListingHoldsAndSaysWhyItPassesTheRestOver) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  struct PassedOver {
    const char* Name;
    const char* Reason;
  };
  const std::vector<PassedOver> passed = {
      {".hidden.zip", "a hidden file"},
      {"TOOLONGNAME.ZIP", "the name part has more than 8 characters"},
      {"LONG.TEXT", "the extension has more than 3 characters"},
      {"A.B.C", "the name has more than one dot"},
      {"with blank.zip", "a blank"},
      {"semi;colon.zip", "the character ;"},
      {"+plus.zip", "the character +"},
      {"DOT.", "ends in a dot"},
      {"X.$B", "a temporary file of ZELK"},
      {"$$ZELK$$.SWP", "a temporary file of ZELK"},
      {"notes.tmp", "matches the ignore pattern *.TMP"},
      {"DUP.ZIP", "the same DOS name"},
      {"dup.zip", "the same DOS name"},
      {"pend.zip", "a list in the directory names it already"},
      {"FILES.BBS", "a list that zelk /I imports"},
  };
  for (const PassedOver& p : passed) WriteBytes(bbs.Host(std::string("FILES/UTILS/") + p.Name), "x");
  WriteList(bbs, "FILES/UTILS/FILES.BBS", "PEND.ZIP waiting for the import\r\n");
  std::filesystem::create_directories(bbs.Host("FILES/UTILS/sub"));
  ASSERT_EQ(symlink("new.zip", bbs.Host("FILES/UTILS/link.zip").c_str()), 0);
  WriteBytes(bbs.Host("ignore.txt"), "# the editor's files\n*.TMP\n\n");
  // Bytes above 127, also as invalid UTF-8, are characters of code page 437.
  WriteBytes(bbs.Host("FILES/UTILS/caf\xe9.zip"), "x");

  FilesRun run = RunFiles(bbs, {"unlisted", "--ignore", bbs.Host("ignore.txt")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "; area 1 (UTILS) C:\\FILES\\UTILS\\\nNOEXT.\ncaf\xe9.zip\nnew.zip\n");
  for (const PassedOver& p : passed) {
    std::string prefix = std::string("(UTILS): ") + p.Name + " passed over: ";
    EXPECT_EQ(LinesWith(run.Err, prefix), 1) << p.Name << "\n" << run.Err;
    EXPECT_NE(LineWith(run.Err, prefix).find(p.Reason), std::string::npos) << p.Name << "\n" << run.Err;
  }
  EXPECT_EQ(LinesWith(run.Err, "sub passed over: a directory"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "link.zip passed over: a link"), 1) << run.Err;
  EXPECT_EQ(run.Err.find("old.zip"), std::string::npos);
  EXPECT_EQ(run.Err.find("Kept.Zip"), std::string::npos);

  // One area by its number, the other by its listing name in any case.
  EXPECT_EQ(RunFiles(bbs, {"unlisted", "2"}).Out, "");
  EXPECT_NE(RunFiles(bbs, {"unlisted", "utils"}).Out.find("new.zip"), std::string::npos);
  EXPECT_EQ(RunFiles(bbs, {"unlisted", "NOSUCH"}).ExitCode, 2);
}

// What --write leaves is what zelk /I imports: afterwards nothing is unlisted.
TEST(FilesUnlisted, WrittenListIsImportedWhole) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  WriteList(bbs, "FILES/UTILS/FILES.BBS", "");  // an empty list stays: the next name is taken
  WriteList(bbs, "FILES/UTILS/files.bb1", "OTHER.ZIP\r\n");
  FilesRun run = RunFiles(bbs, {"unlisted", "--write"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(ReadBytes(bbs.Host("FILES/UTILS/FILES.BB2")), "NOEXT.\r\nnew.zip\r\n");
  EXPECT_EQ(ReadBytes(bbs.Host("FILES/UTILS/files.bb1")), "OTHER.ZIP\r\n");
  EXPECT_EQ(LinesWith(run.Err, "2 files in C:\\FILES\\UTILS\\FILES.BB2"), 1) << run.Err;
  struct stat st;
  ASSERT_EQ(stat(bbs.Host("FILES/UTILS/FILES.BB2").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u);  // zelk /I must be able to delete it

  RunResult import = RunZelk(bbs, {"/I"});
  ASSERT_EQ(import.ExitCode, 0) << import.Output;
  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/UTILS.FB"));
  std::vector<std::string> names;
  for (const FileRecord& f : listing) names.push_back(f.Name().Str());
  EXPECT_EQ(names, (std::vector<std::string>{"NOEXT   .", "new     .zip"}));
  FilesRun after = RunFiles(bbs, {"unlisted"});
  EXPECT_EQ(after.ExitCode, 0);
  EXPECT_EQ(after.Out, "") << after.Err;
}

TEST(FilesUnlisted, EveryListNameTakenWritesNothing) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  WriteList(bbs, "FILES/UTILS/FILES.BBS", "");
  for (char n = '1'; n <= '9'; ++n) WriteList(bbs, std::string("FILES/UTILS/FILES.BB") + n, "");
  FilesRun run = RunFiles(bbs, {"unlisted", "--write"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(LinesWith(run.Err, "nothing written"), 1) << run.Err;
  for (char n = '1'; n <= '9'; ++n) EXPECT_EQ(ReadBytes(bbs.Host(std::string("FILES/UTILS/FILES.BB") + n)), "");
}

// A directory that is not there (or is gone by the time it is read) is
// named, the other areas are still looked at, and the exit code says so.
TEST(FilesUnlisted, MissingDirectoryIsNamedAndTheRestGoesOn) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  std::filesystem::remove_all(bbs.Host("FILES/GAMES"));
  WriteBytes(bbs.Host("FILES/UTILS/late.zip"), "x");
  FilesRun run = RunFiles(bbs, {"unlisted", "GAMES", "UTILS"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(LinesWith(run.Err, "area 2 (GAMES): cannot read C:\\FILES\\GAMES\\: path not found"), 1) << run.Err;
  EXPECT_NE(run.Out.find("late.zip\n"), std::string::npos) << run.Out;
}
}  // namespace
