// Descriptions re-imported with /D from the FILE_ID.DIZ or DESC.SDI inside
// real archives, extracted by the archivers of the host.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <sstream>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nlohmann/json.hpp>

#include "testlib/archives.h"
#include "testlib/bbs_builder.h"

using namespace testlib;
namespace fs = std::filesystem;

namespace {

// One area whose archives lie in C:\FILES\, run by a private copy of the
// program in C:\PROG\.
struct DizArea {
  TestBbs Bbs;
  std::string Zelk;
  std::string Listing, ExtDesc;

  explicit DizArea(const std::vector<Slot>& slots) {
    WriteStandardBbs(Bbs);
    WriteArchiveSlots(Bbs, slots);
    Zelk = CopyProgram(Bbs);
    Listing = Bbs.Host("BBS/AREA1.FB");
    ExtDesc = Bbs.Host("BBS/AREA1.FBE");
  }
  std::string File(const std::string& name) const { return Bbs.Host("FILES/" + name); }
  // The runs' TMPDIR, where each makes its private extraction directory.
  std::string Temporary() const { return Bbs.Temporary.Root; }
  // True when every run has removed what it made there.
  bool NothingLeft() const { return fs::is_empty(Temporary()); }
  void Write(const std::vector<FileRecord>& files, const std::vector<ExtDescRecord>& blocks = {}) {
    WriteRecords(Listing, files);
    WriteRecords(ExtDesc, blocks);
  }
  std::vector<FileRecord> Files() const { return ReadRecords<FileRecord>(Listing); }
  std::vector<ExtDescRecord> Blocks() const { return ReadRecords<ExtDescRecord>(ExtDesc); }
  RunResult Run(const std::vector<std::string>& args, const EnvChanges& env = {}) {
    return RunProgram(Zelk, Bbs, args, env);
  }
};

// The extended lines of a chain; fails the test on a chain that leaves the
// file, loops or is owned by another name.
std::vector<std::string> ChainLines(const std::vector<ExtDescRecord>& blocks, const FileRecord& file) {
  std::vector<std::string> lines;
  std::set<int32_t> seen;
  for (int32_t k = file.ExtDescStart(); k != -1; k = blocks[size_t(k)].NextBlock()) {
    EXPECT_GE(k, 0);
    EXPECT_LT(size_t(k), blocks.size());
    if (k < 0 || size_t(k) >= blocks.size() || !seen.insert(k).second) {
      ADD_FAILURE() << "broken chain at " << k;
      break;
    }
    EXPECT_EQ(blocks[size_t(k)].OwnerName(), file.Name());
    for (int line = 1; line <= 5; ++line) lines.push_back(blocks[size_t(k)].Line(line).Str());
  }
  return lines;
}

// The lines as they come out of the blocks: five to a block, the last
// block filled with empty lines.
std::vector<std::string> InBlocks(std::vector<std::string> lines) {
  while (lines.size() % 5 != 0) lines.push_back("");
  return lines;
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

double SecondsOf(const std::function<void()>& body) {
  auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const Slot ZipSlot{1, true, "ZIP", ExtractTemplate("ZIP")};

}  // namespace

// The tests of what an uploader's archive can do run against both readers:
// the configured commands and the built-in reader.
class EachReader : public ::testing::TestWithParam<std::string> {
 protected:
  std::vector<std::string> WithReader(std::vector<std::string> args) const {
    args.push_back("--archivers=" + GetParam());
    return args;
  }
};
INSTANTIATE_TEST_SUITE_P(DizImport, EachReader, ::testing::Values("commands", "builtin"));

class EachArchiver : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(EachArchiver, ExtractsTheDescriptionInEitherLetterCase) {
  const auto& [kind, reader] = GetParam();
  if (!CanUse(kind)) GTEST_SKIP() << ExtractProgram(kind) << " is not installed";
  DizArea area({{1, true, kind, ExtractTemplate(kind)}});
  std::vector<std::string> seven = Numbered(1, 7);
  MakeArchive(kind, area.File("UPPER." + kind), {{"FILE_ID.DIZ", Lines(seven)}, {"DESC.SDI", "Not this\r\n"}});
  MakeArchive(kind, area.File("LOWER." + kind), {{"file_id.diz", "Lower case\r\nSecond\r\n"}});
  MakeArchive(kind, area.File("SDI." + kind), {{"DESC.SDI", "Only the SDI\r\n"}, {"README.TXT", "x"}});
  MakeArchive(kind, area.File("NONE." + kind), {{"README.TXT", "x"}});
  area.Write({MakeFileRecord(BlankFilled("UPPER." + kind), "Old"), MakeFileRecord(BlankFilled("LOWER." + kind), "Old"),
              MakeFileRecord(BlankFilled("SDI." + kind), "Old"), MakeFileRecord(BlankFilled("NONE." + kind), "Old")});
  RunResult run = area.Run({"/D", "--archivers=" + reader});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  std::vector<ExtDescRecord> blocks = area.Blocks();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].Description(), "Line 1");
  EXPECT_EQ(ChainLines(blocks, files[0]), InBlocks(Numbered(2, 7)));
  EXPECT_EQ(blocks.size(), 3u);  // two for UPPER, one for LOWER
  EXPECT_EQ(files[1].Description(), "Lower case");
  EXPECT_EQ(ChainLines(blocks, files[1]), InBlocks({"Second"}));
  EXPECT_EQ(files[2].Description(), "Only the SDI");
  EXPECT_EQ(files[2].ExtDescStart(), -1);
  EXPECT_EQ(files[3].Description(), "Old");
  EXPECT_TRUE(area.NothingLeft());
}

// The built-in reader does not read ARJ: that kind keeps its command.
INSTANTIATE_TEST_SUITE_P(DizImport, EachArchiver,
                         ::testing::Combine(::testing::Values("ZIP", "ARJ", "LZH", "7Z"),
                                            ::testing::Values("commands", "builtin")));

// The rules of the text, one archive per case, all in one run.
TEST_P(EachReader, TextRules) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  std::string sixty(60, 'x');
  std::string binary;
  std::mt19937 random(8);
  for (int i = 0; i < 4096; ++i) binary += char(random() & 0xFF);
  std::vector<std::string> thousand = Numbered(1, 1000);
  struct Case {
    std::string Text;
    std::string Description;
    std::vector<std::string> Extended;  // as stored, five to a block
  };
  const Case cases[] = {
      {"Only line\r\n", "Only line", {}},
      {Lines(Numbered(1, 6)), "Line 1", Numbered(2, 6)},
      {Lines(Numbered(1, 7)), "Line 1", InBlocks(Numbered(2, 7))},
      {"", "Old description", {}},
      {sixty + "\r\n" + sixty + "\r\n", sixty.substr(0, 45), InBlocks({sixty.substr(0, 45)})},
      {std::string(45, 'a') + "    \r\nTail  \r\n", std::string(45, 'a'), InBlocks({"Tail"})},
      {"  Lead\tand |09colour\r\n", "  Lead\tand |09colour", {}},
      {"One\r\nTwo\x1AThree\r\nFour\r\n", "One", InBlocks({"Two"})},
      {"Unix\nline\nends\n", "Unix", InBlocks({"line", "ends"})},
      {"Mac\rends\r", "Mac", InBlocks({"ends"})},
      {"First\r\n\r\nThird\r\n\r\n", "First", InBlocks({"", "Third", ""})},
      {"No line end", "No line end", {}},
      {Lines(thousand), "Line 1", InBlocks(std::vector<std::string>(thousand.begin() + 1, thousand.end()))},
  };
  DizArea area({ZipSlot});
  std::vector<FileRecord> files;
  std::vector<ExtDescRecord> oldBlocks;
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "T" + std::to_string(n++) + ".ZIP";
    MakeArchive("ZIP", area.File(name), {{"FILE_ID.DIZ", c.Text}});
    // Every file had an extended description, which the import replaces.
    files.push_back(MakeFileRecord(BlankFilled(name), "Old description", int32_t(oldBlocks.size())));
    oldBlocks.push_back(MakeExtBlock(BlankFilled(name), {"Old extended"}, -1));
  }
  MakeArchive("ZIP", area.File("BINARY.ZIP"), {{"FILE_ID.DIZ", binary}});
  files.push_back(MakeFileRecord(BlankFilled("BINARY.ZIP"), "Old description"));
  files.push_back(MakeFileRecord(BlankFilled("MISSING.ZIP"), "Old description", 0));
  area.Write(files, oldBlocks);

  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> after = area.Files();
  std::vector<ExtDescRecord> blocks = area.Blocks();
  ASSERT_EQ(after.size(), files.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(after[i].Description(), cases[i].Description);
    if (cases[i].Extended.empty()) {
      EXPECT_EQ(after[i].ExtDescStart(), -1);
    } else {
      EXPECT_GE(after[i].ExtDescStart(), int32_t(oldBlocks.size()));  // new blocks, appended
      EXPECT_EQ(ChainLines(blocks, after[i]), cases[i].Extended);
    }
  }
  // Whatever a binary file holds, the record and its chain are sound.
  const FileRecord& binaryFile = after[std::size(cases)];
  EXPECT_LE(binaryFile.Description().Size(), 45);
  for (const std::string& line : ChainLines(blocks, binaryFile)) EXPECT_LE(line.size(), 45u);
  // An archive missing from disk changes nothing.
  EXPECT_EQ(after.back().Description(), "Old description");
  EXPECT_EQ(after.back().ExtDescStart(), 0);
  // The old blocks are still in the file, no longer referenced.
  EXPECT_EQ(blocks[0].Line(1), "Old extended");
  EXPECT_TRUE(area.NothingLeft());
}

TEST(DizImport, TheReplacedChainIsDroppedByPacking) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", Lines({"New", "N2", "N3"})}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old", 0)},
             {MakeExtBlock(BlankFilled("A.ZIP"), {"O1", "O2", "O3", "O4", "O5"}, 1),
              MakeExtBlock(BlankFilled("A.ZIP"), {"O6"}, -1)});
  ASSERT_EQ(area.Run({"/D"}).ExitCode, 0);
  std::vector<ExtDescRecord> blocks = area.Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(area.Files()[0].ExtDescStart(), 2);
  EXPECT_EQ(blocks[0].Line(1), "O1");
  // Packing, a night later, keeps only what the listing refers to.
  SetBackExtDescFiles(area.Bbs.Root, 3600);
  ASSERT_EQ(area.Run({"/E"}).ExitCode, 0);
  blocks = area.Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(area.Files()[0].ExtDescStart(), 0);
  EXPECT_EQ(ChainLines(blocks, area.Files()[0]), InBlocks({"N2", "N3"}));
}

// Which entry of ARCHIVE.DAT runs, told by what each template writes.
TEST(DizImport, TheArchiverEntryThatFits) {
  TestBbs probe;
  std::string ran = probe.Root + "/ran";
  // The line's own "> /dev/null" takes the standard output, so tee writes the file.
  auto writer = [](const std::string& text) { return "echo " + text + " | tee ~APFILE_ID.DIZ"; };
  DizArea area({{3, true, "ZIP", writer("slot3")},
                {7, true, "ZIP", writer("slot7")},
                {9, false, "ARJ", "touch " + ran + "-inactive"},
                {10, true, "zi", "touch " + ran + "-lower"},
                {2, true, "LZH", writer("lzh")}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old"), MakeFileRecord(BlankFilled("B.ARJ"), "Old"),
              MakeFileRecord(BlankFilled("c.zip"), "Old"), MakeFileRecord(BlankFilled("D.RAR"), "Old"),
              MakeFileRecord("NOEXT", "Old"), MakeFileRecord(BlankFilled("E.lzh"), "Old"),
              MakeFileRecord(BlankFilled("F.LZH"), "Old")});
  RunResult run = area.Run({"/D"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  EXPECT_EQ(files[0].Description(), "slot7");  // the highest slot wins
  EXPECT_EQ(files[1].Description(), "Old");    // inactive
  EXPECT_EQ(files[2].Description(), "slot7");  // the extension in another case
  EXPECT_EQ(files[3].Description(), "Old");    // no entry
  EXPECT_EQ(files[4].Description(), "Old");    // no extension
  EXPECT_EQ(files[5].Description(), "lzh");
  EXPECT_EQ(files[6].Description(), "lzh");
  EXPECT_FALSE(fs::exists(ran + "-inactive"));
  EXPECT_FALSE(fs::exists(ran + "-lower"));
}

// The extraction directory is the run's own: what another run, or the
// directory beside the program that earlier versions used, holds is
// neither read nor emptied.
TEST(DizImport, OnlyTheRunsOwnExtractionDirectoryIsRead) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  for (const std::string& other : {area.Bbs.Host("PROG/$$ZELK$$.TMP"), area.Temporary() + "/zelk.other/$$ZELK$$.TMP"}) {
    WriteBytes(other + "/FILE_ID.DIZ", "Stale\r\n");
  }
  MakeArchive("ZIP", area.File("A.ZIP"), {{"README.TXT", "x"}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old")});
  ASSERT_EQ(area.Run({"/D"}).ExitCode, 0);
  EXPECT_EQ(area.Files()[0].Description(), "Old");
  EXPECT_EQ(ReadBytes(area.Bbs.Host("PROG/$$ZELK$$.TMP/FILE_ID.DIZ")), "Stale\r\n");
  EXPECT_EQ(ReadBytes(area.Temporary() + "/zelk.other/$$ZELK$$.TMP/FILE_ID.DIZ"), "Stale\r\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(area.Temporary())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"zelk.other"});
}

// A member DOS could not delete (stored read-only) is read and removed,
// and the run goes on with the next archive and the next area.
TEST_P(EachReader, AReadOnlyMemberIsReadAndRemoved) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", "Read-only\r\n", "", 0444}});
  MakeArchive("ZIP", area.File("B.ZIP"), {{"FILE_ID.DIZ", "After it\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old"), MakeFileRecord(BlankFilled("B.ZIP"), "Old")});
  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(area.Files()[0].Description(), "Read-only");
  EXPECT_EQ(area.Files()[1].Description(), "After it");
  EXPECT_TRUE(area.NothingLeft());
}

// Archives come from uploaders: links are never read nor followed.
TEST_P(EachReader, LinksInTheArchiveAreNeverFollowed) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  std::string outside = area.Bbs.Host("OUTSIDE");
  WriteBytes(outside + "/SECRET.TXT", "Secret\r\n");
  MakeArchive("ZIP", area.File("ABS.ZIP"), {{"FILE_ID.DIZ", "", outside + "/SECRET.TXT"}});
  MakeArchive("ZIP", area.File("REL.ZIP"),
              {{"FILE_ID.DIZ", "", "../../OUTSIDE/SECRET.TXT"}, {"DESC.SDI", "Plain SDI\r\n"}});
  MakeArchive("ZIP", area.File("DIR.ZIP"), {{"FILE_ID.DIZ", "", outside}, {"DESC.SDI", "", outside}});
  area.Write({MakeFileRecord(BlankFilled("ABS.ZIP"), "Old"), MakeFileRecord(BlankFilled("REL.ZIP"), "Old"),
              MakeFileRecord(BlankFilled("DIR.ZIP"), "Old")});
  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  EXPECT_EQ(files[0].Description(), "Old");
  EXPECT_EQ(files[1].Description(), "Plain SDI");
  EXPECT_EQ(files[2].Description(), "Old");
  EXPECT_EQ(ReadBytes(outside + "/SECRET.TXT"), "Secret\r\n");
  EXPECT_TRUE(area.NothingLeft());
}

// An archiver told to keep the members' directories leaves them behind:
// a directory named FILE_ID.DIZ is no description, everything is removed
// before the next archive, and nothing outside is touched.
TEST_P(EachReader, MemberDirectoriesAreRemovedAndNothingOutside) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({{1, true, "ZIP", "unzip -o -C -qq ~AF -d ~AP"}});
  std::string outside = area.Bbs.Host("OUTSIDE");
  WriteBytes(outside + "/SECRET.TXT", "Secret\r\n");
  MakeArchive("ZIP", area.File("A.ZIP"),
              {{"FILE_ID.DIZ/INNER.TXT", "Inner\r\n"},
               {"SUB/FILE_ID.DIZ", "Sub\r\n"},
               {"SUB/LINK", "", outside},
               {"TOP", "", outside}});
  MakeArchive("ZIP", area.File("B.ZIP"), {{"FILE_ID.DIZ", "Plain\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old"), MakeFileRecord(BlankFilled("B.ZIP"), "Old")});
  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(ReadBytes(outside + "/SECRET.TXT"), "Secret\r\n");
  EXPECT_EQ(area.Files()[0].Description(), "Old");
  EXPECT_EQ(area.Files()[1].Description(), "Plain");
  EXPECT_TRUE(area.NothingLeft());
  EXPECT_TRUE(fs::is_directory(outside));
}

// No name on a listing makes the shell run anything but the archiver.
TEST_P(EachReader, NamesCannotChangeTheCommand) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  const std::string names[] = {
      ";>P1.ZIP", "$(>P2).ZIP", "`>P3`.ZIP", "';>P4;'.ZIP", "\"$(>P5)\".ZIP",
      "A B.ZIP",  "-d.ZIP",     "&>P6.ZIP",  "|>P7.ZIP",    "$HOME.ZIP",
  };
  std::vector<FileRecord> files;
  for (size_t i = 0; i < std::size(names); ++i) {
    MakeArchive("ZIP", area.File(names[i]), {{"FILE_ID.DIZ", "Safe " + std::to_string(i) + "\r\n"}});
    files.push_back(MakeFileRecord(BlankFilled(names[i]), "Old"));
  }
  area.Write(files);
  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> after = area.Files();
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(after[i].Description(), "Safe " + std::to_string(i)) << names[i];
  }
  for (const auto& entry : fs::recursive_directory_iterator(area.Bbs.Root)) {
    std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.size() == 2 && name[0] == 'P') << entry.path();
  }
}

// An archiver that asks a question gets the end of its input; one that
// never ends is stopped at the time limit with its children, and what it
// left counts for nothing; the run goes on with the next file.
TEST(DizImport, ArchiversCannotHangTheRun) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs probe;
  std::string pidFile = probe.Root + "/sleeper";
  DizArea area({ZipSlot,
                {2, true, "ASK", "read answer || echo Input ended | tee ~APFILE_ID.DIZ"},
                {3, true, "HNG", "echo Partial | tee ~APFILE_ID.DIZ; sleep 1000 & echo $! > " + pidFile + "; wait"}});
  MakeArchive("ZIP", area.File("C.ZIP"), {{"FILE_ID.DIZ", "After the hang\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.ASK"), "Old"), MakeFileRecord(BlankFilled("B.HNG"), "Old"),
              MakeFileRecord(BlankFilled("C.ZIP"), "Old")});
  RunResult run;
  double seconds = SecondsOf([&] { run = area.Run({"/D"}, {{"ZELK_CHILD_TIMEOUT", "1"}}); });
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // Far below the hanging archiver's 1000 seconds; loose for a loaded machine.
  EXPECT_LT(seconds, 20.0);
  std::vector<FileRecord> files = area.Files();
  EXPECT_EQ(files[0].Description(), "Input ended");
  EXPECT_EQ(files[1].Description(), "Old");
  EXPECT_EQ(files[2].Description(), "After the hang");
  std::ifstream pidIn(pidFile);
  pid_t sleeper = 0;
  ASSERT_TRUE(pidIn >> sleeper);
  std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
  std::string pid, name, state;
  if (stat >> pid >> name >> state) {
    EXPECT_EQ(state, "Z") << "the sleeper still runs";
  }
}

// /I /ID: a new file's description comes from its archive when one is
// there, and the list's own continuation lines are then passed over.
TEST(DizImport, NewFilesFromAListTakeTheDescriptionInTheirArchive) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  for (bool fromArchives : {true, false}) {
    SCOPED_TRACE(fromArchives ? "/I /ID" : "/I");
    DizArea area({ZipSlot});
    area.Write({});
    MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", Lines({"From the archive", "DIZ 2", "DIZ 3"})}});
    MakeArchive("ZIP", area.File("B.ZIP"), {{"README.TXT", "x"}});
    MakeArchive("ZIP", area.File("E.ZIP"), {{"FILE_ID.DIZ", ""}});
    MakeArchive("ZIP", area.File("c.zip"), {{"FILE_ID.DIZ", "Lower case inside\r\n"}});
    WriteList(area.Bbs, "FILES/FILES.BBS",
              "A.ZIP From the list\r\n|List 2\r\n|List 3\r\n"
              "B.ZIP No description inside\r\n|Kept line\r\n"
              "E.ZIP An empty one inside\r\n|Passed over\r\n"
              "c.zip Lower-case name\r\n|Its line\r\n");
    std::vector<std::string> args = {"/I"};
    if (fromArchives) args.push_back("/ID");
    RunResult run = area.Run(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    std::vector<FileRecord> files = area.Files();
    std::vector<ExtDescRecord> blocks = area.Blocks();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].Description(), fromArchives ? "From the archive" : "From the list");
    EXPECT_EQ(ChainLines(blocks, files[0]), InBlocks(fromArchives ? std::vector<std::string>{"DIZ 2", "DIZ 3"}
                                                                  : std::vector<std::string>{"List 2", "List 3"}));
    EXPECT_EQ(files[1].Description(), "No description inside");
    EXPECT_EQ(ChainLines(blocks, files[1]), InBlocks({"Kept line"}));
    EXPECT_EQ(files[2].Description(), "An empty one inside");
    if (fromArchives) {
      EXPECT_EQ(files[2].ExtDescStart(), -1);
    } else {
      EXPECT_EQ(ChainLines(blocks, files[2]), InBlocks({"Passed over"}));
    }
    EXPECT_EQ(files[3].Name(), BlankFilled("c.zip"));
    // The entry ZIP fits the lower-case name too.
    EXPECT_EQ(files[3].Description(), fromArchives ? "Lower case inside" : "Lower-case name");
    if (fromArchives) {
      EXPECT_EQ(files[3].ExtDescStart(), -1);
    } else {
      EXPECT_EQ(ChainLines(blocks, files[3]), InBlocks({"Its line"}));
    }
    EXPECT_TRUE(area.NothingLeft());
  }
}

// A description file is read up to 1,000 lines and 64 KB: what lies
// beyond is not read, and the run report says so for the area.
TEST_P(EachReader, ADescriptionFileIsReadUpToItsLimits) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  std::vector<std::string> many;
  for (int i = 1; i <= 1500; ++i) many.push_back(std::to_string(i % 10));
  std::vector<std::string> wide(800, std::string(99, 'w'));  // 101 bytes a line with its CR LF
  MakeArchive("ZIP", area.File("MANY.ZIP"), {{"FILE_ID.DIZ", Lines(many)}});
  MakeArchive("ZIP", area.File("WIDE.ZIP"), {{"FILE_ID.DIZ", Lines(wide)}});
  MakeArchive("ZIP", area.File("SHORT.ZIP"), {{"FILE_ID.DIZ", Lines(Numbered(1, 1000))}});
  area.Write({MakeFileRecord(BlankFilled("MANY.ZIP"), "Old"), MakeFileRecord(BlankFilled("WIDE.ZIP"), "Old"),
              MakeFileRecord(BlankFilled("SHORT.ZIP"), "Old")});
  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  std::vector<ExtDescRecord> blocks = area.Blocks();
  // 1,000 lines: the description and 999 extended lines, 200 blocks.
  EXPECT_EQ(ChainLines(blocks, files[0]), InBlocks(std::vector<std::string>(many.begin() + 1, many.begin() + 1000)));
  // 64 KB: 648 whole lines and the 88 characters of the next that fit.
  std::vector<std::string> kept(wide.begin() + 1, wide.begin() + 648);
  std::vector<std::string> wideLines = ChainLines(blocks, files[1]);
  std::vector<std::string> expected;
  for (const std::string& line : kept) expected.push_back(line.substr(0, 45));
  expected.push_back(std::string(45, 'w'));  // the 88 characters, cut to the field
  EXPECT_EQ(wideLines, InBlocks(expected));
  EXPECT_EQ(ChainLines(blocks, files[2]), InBlocks(Numbered(2, 1000)));  // at the limit: whole
  EXPECT_NE(run.Output.find("MANY    .ZIP: FILE_ID.DIZ longer than 1000 lines or 65536 bytes"), std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("WIDE    .ZIP: FILE_ID.DIZ longer than"), std::string::npos);
  EXPECT_EQ(run.Output.find("SHORT   .ZIP: FILE_ID.DIZ longer than"), std::string::npos);
}

// A record whose ExtDescStart points just past the blocks there were when
// the pass began has no extended description: it must not take the blocks
// that the pass appends there for another file (a re-import, an import).
TEST(DizImport, APointerPastTheEndTakesNoneOfThisPassesBlocks) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  const std::vector<std::vector<std::string>> optionSets = {{"/D"}, {"/D", "/E"}, {"/D", "/CR"},
                                                            {"/I"}, {"/I", "/E"}, {"/I", "/F"}};
  for (const std::vector<std::string>& args : optionSets) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    DizArea area({ZipSlot});
    MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", Lines({"From A", "A line 2", "A line 3"})}});
    WriteBytes(area.File("B.TXT"), "x");
    WriteBytes(area.File("NEW.TXT"), "x");
    WriteList(area.Bbs, "FILES/FILES.BBS", "NEW.TXT new\r\n|New line 2\r\n");
    area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old", 0), MakeFileRecord(BlankFilled("B.TXT"), "B", 1)},
               {MakeExtBlock(BlankFilled("A.ZIP"), {"Old line"}, -1)});
    RunResult run = area.Run(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    std::vector<FileRecord> files = area.Files();
    std::vector<ExtDescRecord> blocks = area.Blocks();
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[1].ExtDescStart(), -1);
    if (args[0] == "/D") {
      EXPECT_EQ(ChainLines(blocks, files[0]), InBlocks({"A line 2", "A line 3"}));
    } else {
      ASSERT_EQ(files.size(), 3u);
      EXPECT_EQ(ChainLines(blocks, files[2]), InBlocks({args.back() == "/F" ? "New Line 2" : "New line 2"}));
    }
  }
}

// unzip expands '[', '*' and '?' in its archive argument, quoted or not:
// an archive whose name holds one is not handed to the archiver at all,
// so that it can never be described by another archive's FILE_ID.DIZ.
TEST_P(EachReader, ArchiveNamesWithWildcardsAreNotExtracted) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  std::vector<FileRecord> files;
  for (const char* name : {"G[1].ZIP", "S*.ZIP", "Q?.ZIP"}) {
    MakeArchive("ZIP", area.File(name), {{"FILE_ID.DIZ", "Its own\r\n"}});
    files.push_back(MakeFileRecord(BlankFilled(name), "Old"));
  }
  for (const char* decoy : {"G1.ZIP", "SX.ZIP", "QX.ZIP"}) {
    MakeArchive("ZIP", area.File(decoy), {{"FILE_ID.DIZ", "Decoy\r\n"}});
  }
  area.Write(files);
  RunResult run = area.Run(WithReader({"/D"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // The built-in reader opens the archive by its own name, wildcards and all.
  std::string expected = GetParam() == "builtin" ? "Its own" : "Old";
  for (const FileRecord& file : area.Files()) EXPECT_EQ(file.Description().Str(), expected) << file.Name().Str();
}

// A drive without its variable does not exist: no archive on it is read,
// nor any of its lists, whatever lies under the relative spelling of its
// paths in the directory the run was started from.
TEST(DizImport, ADriveWithoutItsVariableIsNeverReadThroughTheWorkingDirectory) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{.FilePath = "E:\\STUFF\\"}});
  std::string ran = bbs.Host("ran");
  WriteArchiveSlots(bbs, {{1, true, "ZIP", "touch " + ran + "; " + ExtractTemplate("ZIP")}});
  std::string zelk = CopyProgram(bbs);
  std::string relative = bbs.Host("E:/STUFF");
  fs::create_directories(relative);
  // Eight characters: the name has no filler blanks that would hide it.
  MakeArchive("ZIP", relative + "/EIGHTCHR.ZIP", {{"FILE_ID.DIZ", "Read through the working directory\r\n"}});
  MakeArchive("ZIP", relative + "/NEW.ZIP", {{"FILE_ID.DIZ", "Nor this\r\n"}});
  WriteList(bbs, "E:/STUFF/FILES.BBS", "NEW.ZIP listed\r\n");
  std::string listing = bbs.Host("BBS/AREA1.FB");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/D"}, {"/I", "/ID"}, {"/CS"}}) {
    fs::remove(ran);
    WriteRecords(listing, std::vector<FileRecord>{MakeFileRecord("EIGHTCHR.ZIP", "Old", -1, 7)});
    WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
    RunResult run = RunProgram(zelk, bbs, args, {{"ZELK_DRIVE_E", std::nullopt}}, bbs.Root);
    ASSERT_EQ(run.ExitCode, 0) << args[0] << run.Output;
    std::vector<FileRecord> files = ReadRecords<FileRecord>(listing);
    ASSERT_EQ(files.size(), 1u) << args[0];
    EXPECT_EQ(files[0].Description().Str(), "Old") << args[0];
    EXPECT_EQ(files[0].FileSize(), 7) << args[0];
    EXPECT_FALSE(fs::exists(ran)) << args[0];
    EXPECT_TRUE(fs::exists(relative + "/FILES.BBS"));
  }
}

// A record made by /I /ID is zero beyond every length, also where the
// archive's first line replaced a longer description from the list.
TEST(DizImport, ARecordMadeFromTheArchiveHoldsNoStaleBytes) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  area.Write({});
  MakeArchive("ZIP", area.File("NEW.ZIP"), {{"FILE_ID.DIZ", "Dizt\r\n"}});
  WriteList(area.Bbs, "FILES/FILES.BBS", "NEW.ZIP description of the new file, a long one\r\n");
  RunResult run = area.Run({"/I", "/ID"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  ASSERT_EQ(files.size(), 1u);
  const FileRecord& made = files[0];
  FileRecord expected;
  expected.SetName(CountedString("NEW     .ZIP"));
  expected.SetDescription(CountedString("Dizt"));
  expected.SetExtDescStart(-1);
  expected.SetFileSize(made.FileSize());
  expected.SetUploadDate(made.UploadDate());
  expected.SetFileDate(made.FileDate());
  expected.SetFlags(0x0C);
  expected.SetUploader(CountedString("ZELK"));
  EXPECT_EQ(made.Bytes, expected.Bytes);
}

TEST(DizImport, NamesInAListCannotChangeTheCommand) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({ZipSlot});
  area.Write({});
  const std::string names[] = {";>P1.ZIP", "$(>P2).ZIP", "`>P3`.ZIP", "'>P4'.ZIP", "-d.ZIP"};
  std::string list;
  for (size_t i = 0; i < std::size(names); ++i) {
    MakeArchive("ZIP", area.File(names[i]), {{"FILE_ID.DIZ", "Safe " + std::to_string(i) + "\r\n"}});
    list += names[i] + " Listed\r\n";
  }
  WriteList(area.Bbs, "FILES/FILES.BBS", list);
  RunResult run = area.Run({"/I", "/ID"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  ASSERT_EQ(files.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(files[i].Description(), "Safe " + std::to_string(i)) << names[i];
  }
  for (const auto& entry : fs::recursive_directory_iterator(area.Bbs.Root)) {
    std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.size() == 2 && name[0] == 'P') << entry.path();
  }
}

namespace {

// Waits up to five seconds for a file to appear.
bool AppearsSoon(const std::string& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) usleep(10000);
  return fs::exists(path);
}

pid_t PidIn(const std::string& path) {
  std::ifstream in(path);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// A process that is gone, or a zombie no one has collected yet.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  return !(stat >> number >> name >> state) || state == "Z";
}

}  // namespace

// What an archiver leaves running in the background is ended when the
// archiver returns: it cannot write a description into the extraction
// directory while the next archive is extracted.
TEST(DizImport, WhatAnArchiverLeavesRunningEndsWithIt) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs probe;
  std::string leftover = probe.Root + "/leftover";
  DizArea area({{1, true, "BGX", "(sleep 0.5; echo Leftover > ~APFILE_ID.DIZ) & echo $! | tee " + leftover},
                {2, true, "ZIP", "sleep 1.5; " + ExtractTemplate("ZIP")}});
  WriteBytes(area.File("A.BGX"), "x");
  MakeArchive("ZIP", area.File("B.ZIP"), {{"README.TXT", "no description"}});
  area.Write({MakeFileRecord(BlankFilled("A.BGX"), "Old"), MakeFileRecord(BlankFilled("B.ZIP"), "Old")});
  RunResult run = area.Run({"/D"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  EXPECT_EQ(files[0].Description().Str(), "Old");
  EXPECT_EQ(files[1].Description().Str(), "Old");
  ASSERT_TRUE(fs::exists(leftover));
  EXPECT_TRUE(Gone(PidIn(leftover)));
  EXPECT_TRUE(area.NothingLeft());
}

// The extraction directory is $$ZELK$$.TMP in a directory of the run's own
// under TMPDIR, mode 0700, made once for the run and gone after it; none
// is made beside the program.
TEST(DizImport, TheExtractionDirectoryIsPrivateToTheRun) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs probe;
  std::string where = probe.Root + "/where";
  DizArea area({{1, true, "ZIP",
                 "printf '%s\\n' ~AP >> " + where + "; stat -c %a ~AP.. >> " + where + "; " + ExtractTemplate("ZIP")}});
  MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", "First\r\n"}});
  MakeArchive("ZIP", area.File("B.ZIP"), {{"FILE_ID.DIZ", "Second\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old"), MakeFileRecord(BlankFilled("B.ZIP"), "Old")});
  RunResult run = area.Run({"/D"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(area.Files()[1].Description().Str(), "Second");
  std::istringstream lines(ReadBytes(where));
  std::string first, firstMode, second, secondMode;
  ASSERT_TRUE(lines >> first >> firstMode >> second >> secondMode) << ReadBytes(where);
  std::string prefix = area.Temporary() + "/zelk.";
  EXPECT_EQ(first.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(first.ends_with("/$$ZELK$$.TMP/")) << first;
  EXPECT_EQ(firstMode, "700");
  EXPECT_EQ(second, first);  // one directory for the run
  EXPECT_FALSE(fs::exists(area.Bbs.Host("PROG/$$ZELK$$.TMP")));
  EXPECT_TRUE(area.NothingLeft());
}

// Ended by SIGTERM, SIGHUP or Ctrl-C while its archiver runs, a run takes
// the archiver and its private directory with it, and leaves its report:
// what it did before the signal, and which signal ended it.
TEST(DizImport, ARunEndedBySignalLeavesNothingBehindButItsReport) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  struct Case {
    int Signal;
    int ExitCode;
    const char* Ending;
  } cases[] = {
      {SIGTERM, 143, "stopped by SIGTERM"}, {SIGHUP, 129, "stopped by SIGHUP"}, {SIGINT, 255, "stopped by Ctrl-C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.Signal));
    TestBbs probe;
    std::string started = probe.Root + "/started";
    std::string reportPath = probe.Root + "/report.json";
    DizArea area({{1, true, "TXT", "echo Fast | tee ~APFILE_ID.DIZ"},
                  {2, true, "SLP", "echo $$ > " + started + "; echo Part > ~APFILE_ID.DIZ; exec sleep 100"}});
    WriteBytes(area.File("A.TXT"), "x");
    WriteBytes(area.File("B.SLP"), "x");
    area.Write({MakeFileRecord(BlankFilled("A.TXT"), "Old"), MakeFileRecord(BlankFilled("B.SLP"), "Old")});
    StartedRun run =
        StartProgram(area.Zelk, area.Bbs, {"/D", "--report=" + reportPath}, {{"TMPDIR", area.Temporary()}});
    ASSERT_TRUE(AppearsSoon(started));
    kill(run.Pid, c.Signal);
    RunResult result = WaitForRun(run);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Output;
    EXPECT_EQ(area.Files()[0].Description().Str(), "Fast");
    EXPECT_EQ(area.Files()[1].Description().Str(), "Old");
    EXPECT_NE(result.Output.find(std::string("seconds (") + c.Ending + ")\n"), std::string::npos) << result.Output;
    nlohmann::json report = nlohmann::json::parse(ReadBytes(reportPath));
    EXPECT_EQ(report["ended"], c.Ending);
    EXPECT_EQ(report["exit_code"], c.ExitCode);
    EXPECT_EQ(report["areas"][0]["changed"]["diz"], 1);  // the file done before the signal
    EXPECT_EQ(report["areas"][0]["warnings"], nlohmann::json({"the run ended while this area was worked on"}));
    pid_t archiver = PidIn(started);
    for (int i = 0; i < 200 && !Gone(archiver); ++i) usleep(10000);
    EXPECT_TRUE(Gone(archiver));
    if (!Gone(archiver)) kill(archiver, SIGKILL);
    EXPECT_TRUE(area.NothingLeft());
  }
}

// (The line ends in "> /dev/null", which takes the place of a redirection
// at its end: the templates write their files with tee.)
// A run killed while its archiver sleeps leaves the archiver running; what
// it extracts later goes into that run's own directory, never into the
// next run's: an archive without a description gets none.
TEST(DizImport, AKilledRunsArchiverCannotReachTheNextRun) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs probe;
  std::string started = probe.Root + "/started";
  DizArea area({{1, true, "SLP", "echo $$ > " + started + "; sleep 1; echo Late | tee ~APFILE_ID.DIZ"},
                {2, true, "ZIP", "sleep 2; " + ExtractTemplate("ZIP")}});
  WriteBytes(area.File("A.SLP"), "x");
  MakeArchive("ZIP", area.File("B.ZIP"), {{"README.TXT", "no description"}});
  area.Write({MakeFileRecord(BlankFilled("A.SLP"), "Old")});
  StartedRun killed = StartProgram(area.Zelk, area.Bbs, {"/D"}, {{"TMPDIR", area.Temporary()}});
  ASSERT_TRUE(AppearsSoon(started));
  kill(killed.Pid, SIGKILL);
  // Not read to its end: the archiver holds the output open.
  waitpid(killed.Pid, nullptr, 0);
  close(killed.OutputFd);
  area.Write({MakeFileRecord(BlankFilled("B.ZIP"), "Old")});
  RunResult next = area.Run({"/D"});
  ASSERT_EQ(next.ExitCode, 0) << next.Output;

  EXPECT_EQ(area.Files()[0].Description().Str(), "Old");
  pid_t archiver = PidIn(started);
  if (!Gone(archiver)) kill(-archiver, SIGKILL);
}

// An installed program in a directory no one but root may write, run by an
// ordinary user: /D extracts into the run's private directory under /tmp
// (the program's own directory is not touched).
TEST(DizImport, AnOrdinaryUserRunsTheInstalledProgram) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  if (geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs root and setpriv to run the program as nobody";
  }
  DizArea area({ZipSlot});
  MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", "Extracted as nobody\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old")});
  // The BBS is the user's to change; the program's directory is not.
  for (const auto& entry : fs::recursive_directory_iterator(area.Bbs.Root)) {
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
  }
  fs::permissions(area.Bbs.Root, fs::perms::all);
  fs::permissions(area.Bbs.Host("PROG"), fs::perms(0555));
  fs::permissions(area.Bbs.Host("PROG/zelk"), fs::perms(0755));
  RunResult run =
      RunProgram("/usr/bin/setpriv", area.Bbs, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", area.Zelk, "/D"},
                 {{"TMPDIR", std::nullopt}});
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(area.Files()[0].Description().Str(), "Extracted as nobody");
  EXPECT_EQ(fs::directory_iterator(area.Bbs.Host("PROG"))->path().filename(), "zelk");
}

namespace {

// ARCHIVE.DAT as a BBS keeps it: DOS commands, none of which is a program
// of this host.
// A PATH every user may search: what a program that is not there gives
// then does not depend on the directories of the user who runs the tests.
const EnvChanges PlainPath = {{"PATH", "/usr/bin:/bin"}};

const std::vector<Slot> DosSlots = {{1, true, "ZIP", "PKUNZIP -o ~AF ~AI ~AP"},
                                    {2, true, "ARJ", "ARJ.EXE e ~AF ~AP ~AI"},
                                    {3, true, "LZH", "LHA e ~AF ~AP ~AI"},
                                    {4, true, "7Z", "7Z.EXE e ~AF ~AI -o~AP"}};

nlohmann::json ReadJson(const std::string& path) { return nlohmann::json::parse(ReadBytes(path)); }

// The problems of a report, as "kind EXT count name,name".
std::vector<std::string> Problems(const nlohmann::json& report) {
  std::vector<std::string> shown;
  for (const auto& problem : report["archive_problems"]) {
    std::string line = problem["problem"].get<std::string>() + " " + problem["extension"].get<std::string>() + " " +
                       std::to_string(problem["archives"].get<int>());
    std::string names;
    for (const auto& name : problem["names"]) names += (names.empty() ? " " : ",") + name["name"].get<std::string>();
    shown.push_back(line + names);
  }
  return shown;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// A BBS whose ARCHIVE.DAT names DOS programs: every type the built-in
// reader reads takes its descriptions in memory, lower-case names
// included, for /D and for /I /ID; the type it does not read (ARJ) keeps
// its command, which cannot run here, and is told once, as is an
// extension without an entry. Nothing is left in TMPDIR.
TEST(DizImport, ABbsWithDosCommandsReadsEveryDescription) {
  if (!CanUse("ZIP") || !CanUse("7Z")) GTEST_SKIP() << "zip or 7z is not installed";
  DizArea area(DosSlots);
  MakeArchive("ZIP", area.File("prog.zip"), {{"file_id.diz", "Prog\r\nSecond\r\n"}});
  MakeArchive("ZIP", area.File("TOOL.ZIP"), {{"DESC.SDI", "Tool\r\n"}});
  MakeArchive("LZH", area.File("old.lzh"), {{"FILE_ID.DIZ", "Old lzh\r\n"}});
  MakeArchive("7Z", area.File("new.7z"), {{"FILE_ID.DIZ", "Seven\r\n"}});
  WriteBytes(area.File("game.arj"), "not read");
  WriteBytes(area.File("GAME2.ARJ"), "not read");
  WriteBytes(area.File("pic.gif"), "GIF89a");
  MakeArchive("ZIP", area.File("new.zip"), {{"FILE_ID.DIZ", "From inside\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("prog.zip"), "Old"), MakeFileRecord(BlankFilled("TOOL.ZIP"), "Old"),
              MakeFileRecord(BlankFilled("old.lzh"), "Old"), MakeFileRecord(BlankFilled("new.7z"), "Old"),
              MakeFileRecord(BlankFilled("game.arj"), "Old"), MakeFileRecord(BlankFilled("GAME2.ARJ"), "Old"),
              MakeFileRecord(BlankFilled("pic.gif"), "Old"), MakeFileRecord("README", "Old")});
  WriteList(area.Bbs, "FILES/FILES.BBS", "new.zip From the list\r\n|Passed over\r\n");
  std::string report = area.Bbs.Root + "/report.json";
  RunResult run = area.Run({"/D", "/I", "/ID", "--report=" + report}, PlainPath);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  std::vector<ExtDescRecord> blocks = area.Blocks();
  ASSERT_EQ(files.size(), 9u);
  EXPECT_EQ(files[0].Description(), "Prog");
  EXPECT_EQ(ChainLines(blocks, files[0]), InBlocks({"Second"}));
  EXPECT_EQ(files[1].Description(), "Tool");
  EXPECT_EQ(files[2].Description(), "Old lzh");
  EXPECT_EQ(files[3].Description(), "Seven");
  for (size_t i : {4, 5, 6, 7}) EXPECT_EQ(files[i].Description(), "Old") << i;
  EXPECT_EQ(files[8].Description(), "From inside");
  EXPECT_EQ(files[8].ExtDescStart(), -1);
  // Once each on standard error, however many archives.
  EXPECT_EQ(Count(run.Output, "zelk: warning: .ARJ: the command \"ARJ.EXE e ~AF ~AP ~AI\" cannot run on this host"), 1u)
      << run.Output;
  EXPECT_EQ(Count(run.Output, "zelk: warning: .GIF: ARCHIVE.DAT has no entry for this extension"), 1u) << run.Output;
  EXPECT_EQ(Count(run.Output, "warning: .ZIP"), 0u) << run.Output;
  EXPECT_NE(run.Output.find("Archives not read: .ARJ: the command \"ARJ.EXE e ~AF ~AP ~AI\" cannot run on this host "
                            "(file not found at its start); no description was read (2 archives)"),
            std::string::npos)
      << run.Output;
  EXPECT_EQ(Problems(ReadJson(report)),
            (std::vector<std::string>{"cannot_run ARJ 2 game.arj,GAME2.ARJ", "no_entry GIF 1 pic.gif"}));
  EXPECT_TRUE(area.NothingLeft());
}

// --archivers=commands runs every configured command: the DOS ones cannot
// run, and each such type is told with the archives it kept unread; a
// command the shell does not find (exit code 127) is told as well.
TEST(DizImport, CommandsThatCannotRunAreToldOnce) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  DizArea area({DosSlots[0], {5, true, "RAR", "exec no-such-archiver ~AF"}});
  for (const char* name : {"b.zip", "C.RAR"}) WriteBytes(area.File(name), "x");
  MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", "Unread\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old"), MakeFileRecord(BlankFilled("b.zip"), "Old"),
              MakeFileRecord(BlankFilled("C.RAR"), "Old")});
  std::string report = area.Bbs.Root + "/report.json";
  RunResult run = area.Run({"/D", "--archivers=commands", "--quiet", "--report=" + report}, PlainPath);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  for (const FileRecord& file : area.Files()) EXPECT_EQ(file.Description(), "Old");
  // --quiet keeps the report off standard error, not the warnings.
  EXPECT_EQ(Count(run.Output, "zelk: warning: .ZIP: the command \"PKUNZIP -o ~AF ~AI ~AP\" cannot run"), 1u)
      << run.Output;
  EXPECT_EQ(Count(run.Output,
                  "zelk: warning: .RAR: the command \"exec no-such-archiver ~AF\" cannot run on this "
                  "host (not found, exit code 127)"),
            1u)
      << run.Output;
  EXPECT_EQ(run.Output.find("Archives not read"), std::string::npos) << run.Output;
  nlohmann::json json = ReadJson(report);
  EXPECT_EQ(Problems(json), (std::vector<std::string>{"cannot_run ZIP 2 A.ZIP,b.zip", "cannot_run RAR 1 C.RAR"}));
  EXPECT_EQ(json["archive_problems"][0]["command"], "PKUNZIP -o ~AF ~AI ~AP");
  EXPECT_EQ(json["archive_problems"][1]["reason"], "not found, exit code 127");
  // By default the same table reads the ZIP archive with the built-in reader.
  RunResult again = area.Run({"/D"});
  ASSERT_EQ(again.ExitCode, 0) << again.Output;
  EXPECT_EQ(area.Files()[0].Description(), "Unread");
  EXPECT_TRUE(area.NothingLeft());
}

// A FILE_ID.DIZ that unpacks to 100 MB is never held whole: its first
// 64 KB are read and the rest is told as not read.
TEST(DizImport, ABombIsNeverReadWhole) {
  if (!HaveProgram("zip")) GTEST_SKIP() << "zip is not installed";
  DizArea area({DosSlots[0]});
  std::string stage = area.Bbs.Root + "/bomb";
  fs::create_directories(stage);
  {
    std::ofstream big(stage + "/FILE_ID.DIZ", std::ios::binary);
    std::string line = "Bomb" + std::string(1020, ' ') + "\r\n";  // 1 KB lines
    for (int i = 0; i < 100 * 1024; ++i) big << line;
  }
  ASSERT_EQ(std::system(("cd " + stage + " && zip -q -X " + area.File("BOMB.ZIP") + " FILE_ID.DIZ").c_str()), 0);
  fs::remove_all(stage);
  area.Write({MakeFileRecord(BlankFilled("BOMB.ZIP"), "Old")});
  RunResult run = area.Run({"/D"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<FileRecord> files = area.Files();
  EXPECT_EQ(files[0].Description(), "Bomb");
  // 64 KB of lines of 1,026 bytes: the description, 62 whole extended
  // lines and the start of the next, five to a block.
  EXPECT_EQ(ChainLines(area.Blocks(), files[0]).size(), 65u);
  EXPECT_NE(run.Output.find("BOMB    .ZIP: FILE_ID.DIZ longer than 1000 lines or 65536 bytes"), std::string::npos)
      << run.Output;
  // Held whole, the member alone would take 100 MB.
  if (PeakMemoryMeasured) {
    EXPECT_LT(run.PeakKb, 40 * 1024) << "peak " << run.PeakKb << " KB";
  }
}

namespace {

// A directory under TMPDIR as a run of the program makes it.
std::string PrivateLike(const DizArea& area, const std::string& suffix) {
  std::string path = area.Temporary() + "/zelk." + suffix;
  WriteBytes(path + "/$$ZELK$$.TMP/FILE_ID.DIZ", "Stale\r\n");
  return path;
}

}  // namespace

// The private directories that killed runs left are removed by the next
// run, whichever reader it uses: a dead run's, with what it holds, however
// its archiver left it. A live run's (its lock held), another user's, a
// link of such a name and a directory of another name stay, and nothing
// outside is touched.
TEST(DizImport, DeadRunsPrivateDirectoriesAreRemoved) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  for (const std::string reader : {"builtin", "commands"}) {
    SCOPED_TRACE(reader);
    DizArea area({ZipSlot});
    std::string outside = area.Bbs.Host("OUTSIDE");
    WriteBytes(outside + "/SECRET.TXT", "Secret\r\n");
    std::string dead = PrivateLike(area, "Dead01");
    WriteBytes(dead + "/$$ZELK$$.TMP/SUB/INNER", "x");
    fs::create_symlink(outside, dead + "/$$ZELK$$.TMP/OUT");
    chmod((dead + "/$$ZELK$$.TMP/SUB").c_str(), 0500);
    chmod((dead + "/$$ZELK$$.TMP/FILE_ID.DIZ").c_str(), 0400);
    std::string live = PrivateLike(area, "Live01");
    int lock = open(live.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    fs::create_symlink(outside, area.Temporary() + "/zelk.Link01");
    std::string other = PrivateLike(area, "Other");  // not a name the program makes
    std::vector<std::string> kept = {"zelk.Link01", "zelk.Live01", "zelk.Other"};
    if (geteuid() == 0) {
      std::string foreign = PrivateLike(area, "Nobod1");
      ASSERT_EQ(std::system(("chown -R 65534 " + foreign).c_str()), 0);
      kept.push_back("zelk.Nobod1");
    }
    MakeArchive("ZIP", area.File("A.ZIP"), {{"FILE_ID.DIZ", "Read\r\n"}});
    area.Write({MakeFileRecord(BlankFilled("A.ZIP"), "Old")});
    RunResult run = area.Run({"/D", "--archivers=" + reader});
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(area.Files()[0].Description(), "Read");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(area.Temporary())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    EXPECT_EQ(ReadBytes(live + "/$$ZELK$$.TMP/FILE_ID.DIZ"), "Stale\r\n");
    EXPECT_EQ(ReadBytes(outside + "/SECRET.TXT"), "Secret\r\n");
    close(lock);
    fs::remove_all(area.Temporary() + "/zelk.Link01");
    for (const std::string& name : kept) fs::remove_all(area.Temporary() + "/" + name);
  }
}

// While a run lives its private directory stays, whatever other runs
// start meanwhile; killed with SIGKILL, it leaves the directory behind,
// and the next run removes it.
TEST(DizImport, AKilledRunsDirectoryGoesWithTheNextRun) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs probe;
  std::string started = probe.Root + "/started";
  DizArea area({{2, true, "SLP", "echo $$ > " + started + "; exec sleep 100"}, ZipSlot});
  WriteBytes(area.File("A.SLP"), "x");
  MakeArchive("ZIP", area.File("B.ZIP"), {{"FILE_ID.DIZ", "Next\r\n"}});
  area.Write({MakeFileRecord(BlankFilled("A.SLP"), "Old")});
  StartedRun first = StartProgram(area.Zelk, area.Bbs, {"/D"}, {{"TMPDIR", area.Temporary()}});
  ASSERT_TRUE(AppearsSoon(started));
  auto privateDirectories = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(area.Temporary())) names.push_back(entry.path().filename());
    return names;
  };
  std::vector<std::string> firsts = privateDirectories();
  ASSERT_EQ(firsts.size(), 1u);
  // A second run while the first lives: the first's directory stays.
  TestBbs second;
  WriteStandardBbs(second);
  WriteArchiveSlots(second, {ZipSlot});
  MakeArchive("ZIP", second.Host("FILES/C.ZIP"), {{"FILE_ID.DIZ", "Meanwhile\r\n"}});
  WriteRecords(second.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("C.ZIP"), "Old")});
  WriteRecords(second.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  RunResult meanwhile = RunProgram(area.Zelk, second, {"/D", "--archivers=commands"}, {{"TMPDIR", area.Temporary()}});
  ASSERT_EQ(meanwhile.ExitCode, 0) << meanwhile.Output;
  EXPECT_EQ(ReadRecords<FileRecord>(second.Host("BBS/AREA1.FB"))[0].Description().Str(), "Meanwhile");
  EXPECT_EQ(privateDirectories(), firsts);
  kill(first.Pid, SIGKILL);
  waitpid(first.Pid, nullptr, 0);
  close(first.OutputFd);
  pid_t archiver = PidIn(started);
  kill(-archiver, SIGKILL);
  EXPECT_EQ(privateDirectories(), firsts);  // left behind by the kill
  area.Write({MakeFileRecord(BlankFilled("B.ZIP"), "Old")});
  RunResult next = area.Run({"/D"});
  ASSERT_EQ(next.ExitCode, 0) << next.Output;
  EXPECT_EQ(area.Files()[0].Description(), "Next");
  EXPECT_TRUE(area.NothingLeft());
}
