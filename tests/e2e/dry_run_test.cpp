// --dry-run, from the real program: the whole run as asked with nothing on
// disk changed (bytes, time stamps and modes of every file and directory),
// and a report of what the real run then does, count for count.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testlib/archives.h"
#include "testlib/bbs_builder.h"

using namespace testlib;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr time_t March2000 = 951868800;  // 2000-03-01 00:00:00 UTC

void SetStamp(const std::string& path, time_t when) {
  struct utimbuf times {
    when, when
  };
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

void WriteFile(const std::string& path, size_t size, time_t stamp = March2000) {
  WriteBytes(path, std::string(size, 'z'));
  SetStamp(path, stamp);
}

// One area (MAIN) whose listing differs from the disk in a known way for
// every count of the report, and a second (OTHER) that only needs sorting:
//   C.ZIP  on disk, right in size, date and points; its description holds
//          a colour code (stripped 1)
//   B.ZIP  not on disk, not flagged offline (offline 1)
//   A.ZIP  on disk, flagged offline, size 10, date 0, points 0 for 2048
//          bytes (online, size, date, points 1 each)
// MAIN.FBE: block 0 belongs to A.ZIP, block 1 to nobody (1 dropped by /E).
// FILES.BBS: NEW.ZIP new (imported 1), C.ZIP already in the index
// (duplicates 1), GONE.ZIP not on disk (missing 1).
// With withArchives, A.ZIP and NEW.ZIP are real ZIP archives holding a
// FILE_ID.DIZ, and ARCHIVE.DAT extracts them.
struct KnownBbs {
  TestBbs Bbs;
  TempDir Outside{"zelk-dry-outside"};  // the program copy, the reports, the screen dumps

  explicit KnownBbs(bool withArchives = false) {
    WriteStandardBbs(Bbs, {AreaSpec{.Name = "Main files", .ListingName = "MAIN"},
                           AreaSpec{.Name = "Other", .ListingName = "OTHER", .FilePath = "C:\\OTHER\\"}});
    WriteConfig(Bbs, "C:\\BBS\\", 1);
    WriteIndex(Bbs, 1, {{BlankFilled("C.ZIP"), 0}, {BlankFilled("A.ZIP"), 0}, {BlankFilled("B.ZIP"), 0}});
    FileRecord c = MakeFileRecord(BlankFilled("C.ZIP"), "|04red HELLO WORLD", -1, 1024);
    c.SetFileDate(March2000);
    c.SetPoints(1);
    FileRecord b = MakeFileRecord(BlankFilled("B.ZIP"), "gone", -1, 5);
    FileRecord a = MakeFileRecord(BlankFilled("A.ZIP"), "alpha", 0, 10);
    a.SetFlags(0x10);
    WriteRecords(Bbs.Host("BBS/MAIN.FB"), std::vector<FileRecord>{c, b, a});
    WriteRecords(Bbs.Host("BBS/MAIN.FBE"), std::vector<ExtDescRecord>{MakeExtBlock(BlankFilled("A.ZIP"), {"more"}, -1),
                                                                      MakeExtBlock("LOST", {"nobody's"}, -1)});
    WriteFile(Bbs.Host("FILES/C.ZIP"), 1024);
    if (withArchives && CanUse("ZIP")) {
      MakeArchive("ZIP", Bbs.Host("FILES/A.ZIP"), {{"FILE_ID.DIZ", "Alpha from its archive\r\nsecond line\r\n"}});
      MakeArchive("ZIP", Bbs.Host("FILES/NEW.ZIP"), {{"FILE_ID.DIZ", "New from its archive\r\n"}});
      WriteArchiveSlots(Bbs, {Slot{.Number = 1, .Extension = "ZIP", .Command = ExtractTemplate("ZIP")}});
    } else {
      WriteFile(Bbs.Host("FILES/A.ZIP"), 2048);
      WriteFile(Bbs.Host("FILES/NEW.ZIP"), 100);
    }
    WriteList(Bbs, "FILES/FILES.BBS", "NEW.ZIP new file\r\n+ more about it\r\nC.ZIP dup\r\nGONE.ZIP missing\r\n");
    FileRecord y = MakeFileRecord(BlankFilled("Y.ZIP"), "why"), x = MakeFileRecord(BlankFilled("X.ZIP"), "ex");
    WriteRecords(Bbs.Host("BBS/OTHER.FB"), std::vector<FileRecord>{y, x});
    WriteRecords(Bbs.Host("BBS/OTHER.FBE"), std::vector<ExtDescRecord>{});
    fs::create_directories(Bbs.Host("OTHER"));
    fs::copy_file(ZELK_BINARY, Outside.Path("zelk"));
  }

  // The run, with its report in a file outside the BBS, which it returns.
  json Run(std::vector<std::string> args, const std::string& name, int expectedExit = 0) {
    std::string report = Outside.Path(name + ".json");
    args.push_back("--report=" + report);
    args.push_back("--quiet");
    RunResult run = RunProgram(Outside.Path("zelk"), Bbs, args, {{"ZELK_SCREEN_DUMP", Outside.Path(name + ".dump")}});
    EXPECT_EQ(run.ExitCode, expectedExit) << run.Output;
    return json::parse(ReadBytes(report));
  }
};

// Everything under the root as lstat and a read see it: kind, mode, size,
// modification and change times to the nanosecond, and the bytes.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::string& root) {
  Tree tree;
  auto add = [&](const fs::path& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
    if (S_ISREG(st.st_mode)) facts += " " + ReadBytes(path.string());
    tree[path.string()] = facts;
  };
  add(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) add(entry.path());
  return tree;
}

std::string Differences(const Tree& before, const Tree& after) {
  std::string text;
  for (const auto& [path, facts] : before) {
    auto it = after.find(path);
    if (it == after.end()) text += "gone: " + path + "\n";
    else if (it->second != facts) text += "changed: " + path + "\n";
  }
  for (const auto& [path, facts] : after) {
    if (before.count(path) == 0) text += "new: " + path + "\n";
  }
  return text;
}

// What the two reports must share: everything the run did.
json Doings(const json& report) { return {{"areas", report["areas"]}, {"totals", report["totals"]}}; }

}  // namespace

TEST(DryRun, ReportCountsTheKnownDifferences) {
  KnownBbs bbs;
  for (bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "real run");
    std::vector<std::string> args = {"/CO", "/CS", "/CD", "/CP", "/CR", "/I", "/S", "/E", "/#:0-0"};
    if (dry) args.insert(args.begin() + 3, "--dry-run");
    json report = bbs.Run(args, dry ? "dry" : "real");
    EXPECT_EQ(report["dry_run"], dry);
    EXPECT_EQ(report["not_known"], json::array());  // the room on the BBS's disk is weighed too
    const json& main = report["areas"][0];
    EXPECT_EQ(main["listing"], "MAIN");
    EXPECT_EQ(main["skipped"], nullptr);
    json expected = {{"offline", 1},    {"online", 1},     {"size", 1},     {"date", 1}, {"points", 1},
                     {"formatted", 0},  {"uppercased", 0}, {"stripped", 1}, {"diz", 0},  {"imported", 1},
                     {"duplicates", 1}, {"missing", 1},    {"refused", 0}};
    EXPECT_EQ(main["changed"], expected);
    EXPECT_EQ(main["sorted"], true);
    EXPECT_EQ(main["moved"], 2);  // A and C change places; B and NEW stay
    EXPECT_EQ(main["not_sorted"], nullptr);
    EXPECT_EQ(main["blocks_dropped"], 1);
    EXPECT_EQ(report["areas"][1]["skipped"], "range");
    expected["moved"] = 2;
    expected["blocks_dropped"] = 1;
    EXPECT_EQ(report["totals"], expected);
  }
  // The real run did what both reports say.
  std::vector<FileRecord> files = ReadRecords<FileRecord>(bbs.Bbs.Host("BBS/MAIN.FB"));
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].Name().Str(), BlankFilled("A.ZIP"));
  EXPECT_EQ(files[3].Name().Str(), BlankFilled("NEW.ZIP"));
  EXPECT_EQ(ReadRecords<ExtDescRecord>(bbs.Bbs.Host("BBS/MAIN.FBE")).size(), 2u);  // A's block and NEW's
  EXPECT_FALSE(HostFileExists(bbs.Bbs.Host("FILES/FILES.BBS")));
}

// Every option set: the dry run leaves every byte, time stamp and mode of
// the tree as it was, and the real run that follows reports the same.
TEST(DryRun, EveryOptionSetChangesNothingAndCountsAsTheRealRun) {
  const std::vector<std::vector<std::string>> optionSets = {
      {"/CO"},
      {"/CS", "/CD", "/CP"},
      {"/F"},
      {"/DU"},
      {"/CR"},
      {"/S"},
      {"/S:1,-"},
      {"/E"},
      {"/I"},
      {"/I", "/IM", "/IK", "/U:Dry_Run"},
      {"/I", "/ID"},
      {"/D"},
      {"/E", "/S", "/I"},
      {"/F", "/CR", "/DU", "/I", "/ID", "/IM", "/CO", "/CS", "/CD", "/CP", "/S:2,-", "/E", "/D", "/R"},
  };
  for (const std::vector<std::string>& options : optionSets) {
    std::string title;
    for (const std::string& o : options) title += o + " ";
    SCOPED_TRACE(title);
    KnownBbs bbs(true);
    Tree before = Snapshot(bbs.Bbs.Root);
    std::vector<std::string> dryArgs = options;
    dryArgs.insert(dryArgs.begin() + dryArgs.size() / 2, "--dry-run");  // anywhere among the others
    json dry = bbs.Run(dryArgs, "dry");
    EXPECT_EQ(Differences(before, Snapshot(bbs.Bbs.Root)), "");
    EXPECT_EQ(dry["dry_run"], true);
    json real = bbs.Run(options, "real");
    EXPECT_EQ(real["dry_run"], false);
    EXPECT_EQ(Doings(dry), Doings(real));
    EXPECT_NE(Differences(before, Snapshot(bbs.Bbs.Root)), "");  // the real run did change something
    bool archives = std::find(options.begin(), options.end(), "/D") != options.end() ||
                    std::find(options.begin(), options.end(), "/ID") != options.end();
    if (archives && CanUse("ZIP")) {
      EXPECT_GE(dry["totals"]["diz"], 1);  // the archivers ran in the dry run too
    }
  }
}

// The duplicate check of a dry run sees the names the run would have
// imported before (the index of its own copy); a second dry run sees the
// disk again, not the first one's copies.
TEST(DryRun, DuplicateCheckSeesTheNamesItWouldHaveImported) {
  KnownBbs bbs;
  // OTHER's own list names NEW.ZIP too: MAIN's import (area 0) would add it
  // to the index first, so OTHER's entry is a duplicate.
  WriteFile(bbs.Bbs.Host("OTHER/NEW.ZIP"), 100);
  WriteList(bbs.Bbs, "OTHER/FILES.BBS", "NEW.ZIP again\r\n");
  json first;
  for (int round = 0; round < 2; ++round) {
    json dry = bbs.Run({"--dry-run", "/I"}, "dry" + std::to_string(round));
    EXPECT_EQ(dry["areas"][0]["changed"]["imported"], 1);
    EXPECT_EQ(dry["areas"][1]["changed"]["imported"], 0);
    EXPECT_EQ(dry["areas"][1]["changed"]["duplicates"], 1);
    if (round == 0) first = dry;
  }
  EXPECT_EQ(Doings(bbs.Run({"/I"}, "real")), Doings(first));
  // The lists are gone now: a dry run finds nothing more to import.
  EXPECT_EQ(bbs.Run({"--dry-run", "/I"}, "after")["totals"]["imported"], 0);
}

// Refused like a real run while another run holds the BBS, and the lock
// itself makes nothing new on the BBS.
TEST(DryRun, RefusedWhileAnotherRunHoldsTheBbs) {
  KnownBbs bbs;
  Tree before = Snapshot(bbs.Bbs.Root);
  int fd = open(bbs.Bbs.Host("BBS/CONFIG.KS").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  RunResult run = RunProgram(bbs.Outside.Path("zelk"), bbs.Bbs, {"--dry-run", "/CS"},
                             {{"ZELK_SCREEN_DUMP", bbs.Outside.Path("held.dump")}});
  close(fd);
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  EXPECT_NE(run.Output.find("Another ZELK run is working on this BBS"), std::string::npos) << run.Output;
  EXPECT_EQ(Differences(before, Snapshot(bbs.Bbs.Root)), "");
}

namespace {

// As an ordinary user: root may write any directory, as the real run then
// does, so the test run as root proves it as nobody.
RunResult RunAsUser(const TestBbs& bbs, const std::vector<std::string>& args) {
  return CanRunAsNobody() ? RunZelkAsNobody(bbs, args) : RunZelk(bbs, args);
}

// The line of a run-time error on standard error, empty when there is none.
std::string RuntimeErrorLine(const std::string& output) {
  size_t at = output.find("zelk: Runtime error ");
  return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

}  // namespace

// What the real run cannot create, delete or rename in a directory it may
// not write, the dry run finds too: it ends with the same error and exit
// code, reports it, and changes nothing.
TEST(DryRun, FailsWhereTheRealRunWould) {
  struct Case {
    const char* What;
    const char* ReadOnlyDirectory;  // made 0555
    std::vector<std::string> Args;
    int ExitCode;
    const char* Path;  // in the error line
  } cases[] = {
      {"the sort's temporary beside the listing", "BBS", {"/S"}, 5, "BBS/"},
      {"the delete of an imported list", "FILES", {"/I"}, 5, "FILES/FILES.BBS"},
      {"nothing refused", nullptr, {"/S", "/I"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TestBbs bbs;
    WriteStandardBbs(bbs);
    WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("B.ZIP"), "bee"),
                                                                   MakeFileRecord(BlankFilled("A.ZIP"), "ay")});
    WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
    WriteFile(bbs.Host("FILES/NEW.ZIP"), 10);
    WriteList(bbs, "FILES/FILES.BBS", "NEW.ZIP new file\r\n");
    if (c.ReadOnlyDirectory != nullptr) {
      ASSERT_EQ(chmod(bbs.Host(c.ReadOnlyDirectory).c_str(), 0555), 0);
    }
    if (CanRunAsNobody()) HandToNobody(bbs);
    Tree before = Snapshot(bbs.Host("BBS"));
    Tree filesBefore = Snapshot(bbs.Host("FILES"));
    std::vector<std::string> dryArgs = c.Args;
    dryArgs.insert(dryArgs.begin(), "--dry-run");
    RunResult dry = RunAsUser(bbs, dryArgs);
    EXPECT_EQ(Differences(before, Snapshot(bbs.Host("BBS"))), "");
    EXPECT_EQ(Differences(filesBefore, Snapshot(bbs.Host("FILES"))), "");
    RunResult real = RunAsUser(bbs, c.Args);
    EXPECT_EQ(dry.ExitCode, c.ExitCode) << dry.Output;
    EXPECT_EQ(real.ExitCode, c.ExitCode) << real.Output;
    EXPECT_EQ(RuntimeErrorLine(dry.Output), RuntimeErrorLine(real.Output)) << dry.Output;
    if (c.ExitCode != 0) {
      EXPECT_NE(RuntimeErrorLine(dry.Output).find(bbs.Host(c.Path)), std::string::npos) << dry.Output;
      EXPECT_NE(dry.Output.find("Ended with exit code " + std::to_string(c.ExitCode)), std::string::npos);
      EXPECT_NE(dry.Output.find("ZELK run report (dry run"), std::string::npos) << dry.Output;
    }
  }
}

namespace {

// A BBS on a disk without room for what the run appends: the dry run ends
// where the real run does, with its disk-full error, and changes nothing.
// A small disk of its own needs root to mount; elsewhere the test is skipped.
TEST(DryRun, FailsOnAFullDiskWhereTheRealRunWould) {
  TestBbs bbs;
  if (::mount("tmpfs", bbs.Root.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "mounting a small disk needs root";
  }
  struct Unmount {
    std::string Path;
    ~Unmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{bbs.Root};
  WriteStandardBbs(bbs);
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  std::string list;
  for (int k = 0; k < 2000; ++k) list += "F" + std::to_string(k) + ".ZIP a file not on disk\r\n";
  WriteList(bbs, "FILES/FILES.BBS", list);
  Tree before = Snapshot(bbs.Host("BBS"));
  RunResult dry = RunZelk(bbs, {"--dry-run", "/I", "/IM"});
  EXPECT_EQ(Differences(before, Snapshot(bbs.Host("BBS"))), "");
  RunResult real = RunZelk(bbs, {"/I", "/IM"});
  EXPECT_EQ(real.ExitCode, 101) << real.Output;
  EXPECT_EQ(dry.ExitCode, real.ExitCode) << dry.Output;
  EXPECT_EQ(RuntimeErrorLine(dry.Output), RuntimeErrorLine(real.Output)) << dry.Output;
  EXPECT_NE(RuntimeErrorLine(dry.Output).find("Runtime error 101:"), std::string::npos) << dry.Output;
}

}  // namespace
