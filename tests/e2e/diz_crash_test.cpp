// A re-import killed at any change it makes to a file, or meeting a full
// disk there, never leaves a record pointing to a chain that is not whole;
// a run after it gives the descriptions of an undisturbed run, also when
// the extended descriptions are packed in the same run.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "bbsdata/file_index.h"
#include "testlib/archives.h"
#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;
namespace fs = std::filesystem;

namespace {

// The private directories that runs left in their TMPDIR: a cut run's
// stays (nothing runs after SIGKILL), a finished run's must be gone.
// Cleared after each look, so that each look sees one cut and one rerun.
size_t PrivateDirectoriesLeft(const TestBbs& bbs) {
  size_t left = 0;
  for (const auto& entry : fs::directory_iterator(bbs.Temporary.Root)) {
    ++left;
    fs::remove_all(entry.path());
  }
  return left;
}

// What the BBS shows of a listing: each file's description and extended
// lines; "broken" when a record points to a chain that is not whole.
std::vector<std::string> Shown(const TreeSnapshot& tree) {
  std::vector<FileRecord> files = RecordsIn<FileRecord>(tree, "BBS/AREA1.FB");
  std::vector<ExtDescRecord> blocks = RecordsIn<ExtDescRecord>(tree, "BBS/AREA1.FBE");
  std::vector<std::string> shown;
  for (const FileRecord& file : files) {
    std::string text = file.Name().Str() + ": " + file.Description().Str();
    std::set<int32_t> seen;
    for (int32_t k = file.ExtDescStart(); k != -1; k = blocks[size_t(k)].NextBlock()) {
      if (k < 0 || size_t(k) >= blocks.size() || !seen.insert(k).second ||
          blocks[size_t(k)].OwnerName() != file.Name()) {
        text += " | broken chain";
        break;
      }
      for (int line = 1; line <= 5; ++line) text += " | " + blocks[size_t(k)].Line(line).Str();
    }
    shown.push_back(text);
  }
  return shown;
}

bool AnyBroken(const std::vector<std::string>& shown) {
  for (const std::string& line : shown) {
    if (line.find("broken chain") != std::string::npos) return true;
  }
  return false;
}

struct CrashArea {
  TestBbs Bbs;
  TestBbs Home;  // the program's directory, outside the tree the runs restore
  std::string Zelk;
  TreeSnapshot Initial;

  CrashArea() {
    WriteStandardBbs(Bbs);
    WriteArchiveSlots(Bbs, {{1, true, "ZIP", ExtractTemplate("ZIP")}});
    Zelk = CopyProgram(Home, "PROG", FaultsBinary);
    std::vector<FileRecord> files;
    std::vector<ExtDescRecord> blocks;
    const int lineCounts[] = {7, 1, 12, 3};
    for (int i = 0; i < 4; ++i) {
      std::string name = "F" + std::to_string(i) + ".ZIP";
      std::string text;
      for (int line = 1; line <= lineCounts[i]; ++line) text += name + " line " + std::to_string(line) + "\r\n";
      MakeArchive("ZIP", Bbs.Host("FILES/" + name), {{"FILE_ID.DIZ", text}});
      files.push_back(MakeFileRecord(BlankFilled(name), "Old", int32_t(blocks.size())));
      blocks.push_back(MakeExtBlock(BlankFilled(name), {"Old extended"}, -1));
    }
    WriteRecords(Bbs.Host("BBS/AREA1.FB"), files);
    WriteRecords(Bbs.Host("BBS/AREA1.FBE"), blocks);
    Initial = SnapshotTree(Bbs);
  }
  RunResult Run(const std::vector<std::string>& args, const std::string& fault = "") {
    EnvChanges env;
    if (!fault.empty()) env["ZELK_FAULT"] = fault;
    return RunProgram(Zelk, Bbs, args, env);
  }
  int64_t CountChanges(const std::vector<std::string>& args) {
    RestoreTree(Bbs, Initial);
    std::string countPath = Home.Host("changes");
    EXPECT_EQ(Run(args, "count:" + countPath).ExitCode, 0);
    return std::stoll(ReadBytes(countPath));
  }
};

}  // namespace

// Killed at every change; out of disk space from every second one on.
class DizCrash : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(DizCrash, EveryChangeOfAReimportCanBeCutShort) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  const std::vector<std::string>& args = GetParam();
  CrashArea area;
  int64_t changes = area.CountChanges(args);
  std::vector<std::string> undisturbed = Shown(SnapshotTree(area.Bbs));
  ASSERT_FALSE(AnyBroken(undisturbed));
  ASSERT_EQ(undisturbed[0].substr(0, 24), "F0      .ZIP: F0.ZIP lin");
  // The blocks and records of four archives; the extraction directory,
  // private to the run, holds no change of the BBS.
  ASSERT_GT(changes, 6);
  for (int64_t n = 1; n <= changes; ++n) {
    std::vector<std::string> faults = {KillAt(n)};
    if (n % 2 == 1) faults.push_back(FailFrom(n, 101));
    for (const std::string& fault : faults) {
      SCOPED_TRACE(fault);
      RestoreTree(area.Bbs, area.Initial);
      RunResult cut = area.Run(args, fault);
      EXPECT_NE(cut.ExitCode, 0);
      // The re-import writes the live files: they are whole at every
      // moment. A pack commits through temporaries that the next run
      // finishes, so with /E only the state after it counts.
      if (args.size() == 1) {
        EXPECT_FALSE(AnyBroken(Shown(SnapshotTree(area.Bbs))));
      }
      RunResult rerun = area.Run(args);
      ASSERT_EQ(rerun.ExitCode, 0) << rerun.Output;
      EXPECT_EQ(Shown(SnapshotTree(area.Bbs)), undisturbed);
      EXPECT_LE(PrivateDirectoriesLeft(area.Bbs), 1u);
    }
  }
}

// The power lost at every change: a re-import without /E writes the live
// files, whose records never point to a chain that is not whole; the run
// after it gives the undisturbed run's descriptions, and no extraction
// directory is left.
//
// With /E the re-import goes through the pack's commit: right after the
// crash the live files may be a marked commit's half-copied state, which
// only the run after it completes, so only that run's state counts.
void PowerLostAtEveryChangeOfAReimportWith(const std::vector<std::string>& args) {
  CrashArea area;
  PowerLossSweep sweep;
  sweep.Args = args;
  sweep.Program = area.Zelk;
  if (args.size() == 1) {
    // The record is rewritten in place: its new blocks must be on disk first
    // (a record whose data the system wrote back alone shows it).
    sweep.DataKeptOf = {".FB", ".FBE"};
    sweep.CheckAfterCrash = [&](const TreeSnapshot& tree) {
      return AnyBroken(Shown(tree)) ? std::string("a broken chain after the crash") : std::string();
    };
  }
  sweep.CheckAfterRerun = [&](const TreeSnapshot& base, const TreeSnapshot& tree) {
    std::string problems;
    if (Shown(tree) != Shown(base)) problems += "descriptions differ from the undisturbed run's\n";
    if (!fs::is_empty(area.Home.Host("PROG"))) {
      for (const auto& entry : fs::directory_iterator(area.Home.Host("PROG"))) {
        if (entry.path().filename() != "zelk") problems += "left: " + entry.path().filename().string() + "\n";
      }
    }
    return problems;
  };
  PowerLossResult result = PowerLossAtEveryChange(area.Bbs, area.Initial, sweep);
  EXPECT_GT(result.Points, 12);
  EXPECT_EQ(result.Problems, "");
}

TEST(DizPowerLoss, PowerLostAtEveryChangeOfAReimport) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  PowerLostAtEveryChangeOfAReimportWith({"/D"});
}

TEST(DizPowerLoss, PowerLostAtEveryChangeOfAReimportAndPack) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  PowerLostAtEveryChangeOfAReimportWith({"/D", "/E"});
}

// New uploads listed in FILES.BBS, imported with their FILE_ID.DIZ (/I /ID),
// the power lost at every change: no record points to a chain that is not
// whole, the list is never gone while an entry of it is not in the listing
// and the index, and the run after it ends as an undisturbed one.
TEST(DizPowerLoss, PowerLostAtEveryChangeOfAnImportWithDiz) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs bbs;
  TestBbs home;
  WriteStandardBbs(bbs);
  WriteArchiveSlots(bbs, {{1, true, "ZIP", ExtractTemplate("ZIP")}});
  std::string list;
  for (int i = 0; i < 3; ++i) {
    std::string name = "N" + std::to_string(i) + ".ZIP";
    std::string text = name + " first\r\n";
    for (int line = 1; line <= 3 + 4 * i; ++line) text += name + " line " + std::to_string(line) + "\r\n";
    MakeArchive("ZIP", bbs.Host("FILES/" + name), {{"FILE_ID.DIZ", text}});
    list += name + " from the list\r\n";
  }
  MakeArchive("ZIP", bbs.Host("FILES/PLAIN.ZIP"), {{"README.TXT", "no description inside"}});
  list += "PLAIN.ZIP listed only\r\n|continued\r\n";
  WriteList(bbs, "FILES/FILES.BBS", list);
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("OLD.ZIP"), "old", 0)});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"),
               std::vector<ExtDescRecord>{MakeExtBlock(BlankFilled("OLD.ZIP"), {"old"}, -1)});
  WriteBytes(bbs.Host("BBS/FILES.IDX"), IndexBytes(1, {{BlankFilled("OLD.ZIP"), 1}}));
  TreeSnapshot initial = SnapshotTree(bbs);

  PowerLossSweep sweep;
  sweep.Args = {"/I", "/ID"};
  sweep.Program = CopyProgram(home, "PROG", FaultsBinary);
  sweep.CheckAfterCrash = [&](const TreeSnapshot& tree) {
    std::string problems;
    std::vector<std::string> shown = Shown(tree);
    if (AnyBroken(shown)) problems += "a broken chain after the crash\n";
    size_t indexed = RecordsIn<IndexRecord>(tree, "BBS/FILES.IDX").size() - 1;  // less the header
    if (!tree.count("FILES/FILES.BBS") && (shown.size() != 5 || indexed != 5)) {
      problems += "FILES.BBS gone with " + std::to_string(shown.size()) + " records and " + std::to_string(indexed) +
                  " index entries\n";
    }
    return problems;
  };
  sweep.CheckAfterRerun = [&](const TreeSnapshot& base, const TreeSnapshot& tree) {
    std::string problems;
    if (Shown(tree) != Shown(base)) problems += "descriptions differ from the undisturbed run's\n";
    if (RecordsIn<IndexRecord>(tree, "BBS/FILES.IDX").size() != 6) problems += "not 5 index entries\n";
    if (tree.count("FILES/FILES.BBS")) problems += "FILES.BBS left\n";
    if (PrivateDirectoriesLeft(bbs) > 1) problems += "the rerun's private directory left\n";
    return problems;
  };
  PowerLossResult result = PowerLossAtEveryChange(bbs, initial, sweep);
  ASSERT_EQ(Shown(result.Base.After).size(), 5u);
  EXPECT_EQ(Shown(result.Base.After)[1].substr(0, 29), "N0      .ZIP: N0.ZIP first | ");
  EXPECT_GT(result.Points, 20);
  EXPECT_EQ(result.Problems, "");
}

INSTANTIATE_TEST_SUITE_P(Reimport, DizCrash,
                         ::testing::Values(std::vector<std::string>{"/D"}, std::vector<std::string>{"/D", "/E"}));
