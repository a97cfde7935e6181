// Runs stopped at each of their changes to a file (killed, or failing as on
// a full disk), then run again: the result must be that of a run nobody
// disturbed, byte for byte, with no temporary left, and in between the
// files must hold the old state, the new one, or a commit the next run
// finishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;

namespace {

// One area of twelve files whose listing is out of name order and whose
// chains lie scattered and out of listing order in the .FBE, between
// blocks nothing points at; one record points nowhere, one past the end.
void WriteScatteredArea(const TestBbs& bbs, const std::string& listingName = "AREA1") {
  const char* names[] = {"KILO.ZIP", "CHARLIE.ZIP", "ALPHA.ZIP", "JULIET.ZIP",  "ECHO.ZIP",  "BRAVO.ZIP",
                         "LIMA.ZIP", "DELTA.ZIP",   "HOTEL.ZIP", "FOXTROT.ZIP", "INDIA.ZIP", "GOLF.ZIP"};
  const int files = 12;
  // Block slots: each file's chain takes (i % 3) + 1 of them, in a mixed
  // order; the free slots hold unused blocks.
  const int slots = 40;
  std::vector<int> order(slots);
  for (int k = 0; k < slots; ++k) order[k] = (k * 17 + 5) % slots;
  std::vector<ExtDescRecord> blocks(slots);
  for (int k = 0; k < slots; ++k) blocks[k] = MakeExtBlock("UNUSED", {"unused block " + std::to_string(k)}, -1);
  std::vector<FileRecord> listing;
  int next = 0;
  for (int i = 0; i < files; ++i) {
    std::string name = BlankFilled(names[i]);
    int length = i % 3 + 1;
    std::vector<int> chain;
    for (int b = 0; b < length; ++b) chain.push_back(order[next++]);
    for (int b = 0; b < length; ++b) {
      int32_t link = b + 1 < length ? chain[b + 1] : -1;
      blocks[chain[b]] =
          MakeExtBlock(name, {"extended LINE " + std::to_string(b) + " of " + names[i], "|12second line"}, link);
    }
    int32_t start = chain[0];
    if (i == 4) start = -1;
    if (i == 7) start = slots + 3;
    FileRecord record = MakeFileRecord(name, std::string("the FILE ") + names[i], start, 1000 + i);
    record.SetDownloads(static_cast<uint16_t>(50 - i));
    listing.push_back(record);
  }
  WriteRecords(bbs.Host("BBS/" + listingName + ".FB"), listing);
  WriteRecords(bbs.Host("BBS/" + listingName + ".FBE"), blocks);
}

// The same twelve files as an earlier sort and pack leave them: in name
// order, each chain in its own consecutive blocks in listing order, no
// block outside the chains; one record has no chain. The texts are still
// to be formatted, so /F has work in both files.
void WriteMaintainedArea(const TestBbs& bbs) {
  const char* names[] = {"ALPHA.ZIP", "BRAVO.ZIP", "CHARLIE.ZIP", "DELTA.ZIP",  "ECHO.ZIP", "FOXTROT.ZIP",
                         "GOLF.ZIP",  "HOTEL.ZIP", "INDIA.ZIP",   "JULIET.ZIP", "KILO.ZIP", "LIMA.ZIP"};
  std::vector<ExtDescRecord> blocks;
  std::vector<FileRecord> listing;
  for (int i = 0; i < 12; ++i) {
    std::string name = BlankFilled(names[i]);
    int32_t start = i == 4 ? -1 : int32_t(blocks.size());
    int length = i == 4 ? 0 : i % 3 + 1;
    for (int b = 0; b < length; ++b) {
      int32_t link = b + 1 < length ? int32_t(blocks.size()) + 1 : -1;
      blocks.push_back(
          MakeExtBlock(name, {"extended LINE " + std::to_string(b) + " of " + names[i], "|12second line"}, link));
    }
    FileRecord record = MakeFileRecord(name, std::string("the FILE ") + names[i], start, 1000 + i);
    record.SetDownloads(static_cast<uint16_t>(50 - i));
    listing.push_back(record);
  }
  WriteRecords(bbs.Host("BBS/AREA1.FB"), listing);
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), blocks);
}

// True when the area's listing temporary is one this program marked
// complete: its commit header's first byte, name and phase.
bool CompleteCommitLeft(const TreeSnapshot& tree, const std::string& listingName = "AREA1") {
  auto found = tree.find("BBS/" + listingName + ".$B");
  if (found == tree.end()) return false;
  const std::string& bytes = found->second.Bytes;
  return bytes.size() >= 145 && bytes.compare(0, 8, std::string("\xFFZELK$B\x03", 8)) == 0 && bytes[8] >= 1;
}

// Each listed file's texts as a reader sees them: its description, then
// the lines of the chain its record points at, by the file's name.
std::map<std::string, std::vector<std::string>> ShownTexts(const TreeSnapshot& tree) {
  std::vector<FileRecord> records = bbswriter::RecordsOf<FileRecord>(tree.at("BBS/AREA1.FB").Bytes);
  std::vector<ExtDescRecord> blocks = bbswriter::RecordsOf<ExtDescRecord>(tree.at("BBS/AREA1.FBE").Bytes);
  std::map<std::string, std::vector<std::string>> texts;
  for (const FileRecord& r : records) {
    std::vector<std::string>& text = texts[r.Name().Str()];
    text.push_back(r.Description().Str());
    std::set<int32_t> met;
    for (int32_t at = r.ExtDescStart(); at >= 0 && at < int32_t(blocks.size()) && met.insert(at).second;
         at = blocks[size_t(at)].NextBlock()) {
      for (int k = 1; k <= ExtDescRecord::LineCount && !blocks[size_t(at)].Line(k).Empty(); ++k) {
        text.push_back(blocks[size_t(at)].Line(k).Str());
      }
    }
  }
  return texts;
}

// Whatever moment a run is stopped at, every listed file shows its own
// texts, as before the run or as after it, and no file is lost or listed
// twice. With /F the pass formats blocks over the live .FBE as it goes:
// there each line is old or new on its own.
std::string StateBetween(const TreeSnapshot& initial, const TreeSnapshot& done, const TreeSnapshot& between,
                         bool writesInPlace = false) {
  std::map<std::string, std::vector<std::string>> before = ShownTexts(initial), after = ShownTexts(done),
                                                  now = ShownTexts(between);
  if (bbswriter::RecordsOf<FileRecord>(between.at("BBS/AREA1.FB").Bytes).size() != before.size())
    return "a record lost or doubled";
  for (const auto& [name, text] : now) {
    if (before.count(name) == 0) return name + " is not a listed file";
    const std::vector<std::string>& old = before.at(name);
    const std::vector<std::string>& fresh = after.at(name);
    if (text == old || text == fresh) continue;
    bool lineByLine = writesInPlace && text.size() == old.size() && text.size() == fresh.size();
    for (size_t k = 0; lineByLine && k < text.size(); ++k) lineByLine = text[k] == old[k] || text[k] == fresh[k];
    if (!lineByLine) return name + " shows a text that is not its own";
  }
  return "";
}

struct CrashCase {
  std::vector<std::string> Args;
  // /F writes the treated blocks back in place as the pass goes, as it
  // does without a crash: the old state then is a partly treated one.
  bool WritesInPlace;
  // The area is sorted and packed already: the sort and the pack move
  // nothing, and the records get their changes in place.
  bool Maintained = false;
};

const CrashCase CrashCases[] = {
    {{"/S", "/E"}, false},
    {{"/F", "/E"}, true},
    {{"/E"}, false},
    {{"/S"}, false},
    {{"/S:1", "/E", "/F", "/CR"}, true},
    {{"/F", "/S", "/E"}, true, true},
    {{"/F", "/E"}, true, true},
};

std::string Label(const std::vector<std::string>& args) {
  std::string label;
  for (const std::string& a : args) label += a + " ";
  return label;
}

// What a run stopped at a change stands for: a run that did not happen when
// it stopped before its commit was marked, else a run that did (the next
// run finishes it, then does its own work on top).
struct Expected {
  Baseline Once, Twice;
  const TreeSnapshot& After(const TreeSnapshot& between) const {
    bool done = CompleteCommitLeft(between) || DescribeDifferences(Once.After, between).empty();
    return done ? Twice.After : Once.After;
  }
};

class ScatteredArea : public ::testing::Test {
 protected:
  TestBbs Bbs;
  TreeSnapshot Initial;
  void SetUp() override {
    WriteStandardBbs(Bbs);
    WriteScatteredArea(Bbs);
    Initial = SnapshotTree(Bbs);
  }
};

class CrashTest : public ScatteredArea, public ::testing::WithParamInterface<CrashCase> {
 protected:
  void SetUp() override {
    ScatteredArea::SetUp();
    if (!GetParam().Maintained) return;
    WriteMaintainedArea(Bbs);
    Initial = SnapshotTree(Bbs);
  }
  Expected Undisturbed(const std::vector<std::string>& args) {
    Expected e;
    e.Once = RunUndisturbed(Bbs, Initial, args);
    e.Twice = RunUndisturbed(Bbs, e.Once.After, args);
    EXPECT_EQ(e.Once.Run.ExitCode, 0) << e.Once.Run.Output;
    EXPECT_EQ(e.Twice.Run.ExitCode, 0) << e.Twice.Run.Output;
    EXPECT_NE(DescribeDifferences(Initial, e.Once.After), "");
    return e;
  }
  // Stops every run of the case at each of its changes in turn, with the
  // fault given for change n.
  template <typename Fault, typename Check>
  void AtEveryChange(const CrashCase& c, Fault fault, Check check) {
    SCOPED_TRACE(Label(c.Args));
    Expected e = Undisturbed(c.Args);
    for (int64_t n : FaultPoints(e.Once.Changes, 1)) {
      SCOPED_TRACE("stopped at change " + std::to_string(n) + " of " + std::to_string(e.Once.Changes));
      CrashOutcome out = RunFaultedThenRerun(Bbs, Initial, c.Args, fault(n));
      check(out.Faulted, out.Between);
      // Where nothing moves, no moment of the run has a temporary.
      if (c.Maintained) {
        EXPECT_EQ(out.Between.count("BBS/AREA1.$B") + out.Between.count("BBS/AREA1.$BE"), 0u);
      }
      // What the BBS sees right after the stopped run.
      EXPECT_EQ(StateBetween(Initial, e.Once.After, out.Between, c.WritesInPlace), "");
      ASSERT_EQ(out.Rerun.ExitCode, 0) << out.Rerun.Output;
      ASSERT_EQ(DescribeDifferences(e.After(out.Between), out.After), "");
    }
  }
};

TEST_P(CrashTest, KilledAtAnyChangeTheNextRunEndsAsAnUndisturbedRun) {
  AtEveryChange(GetParam(), KillAt,
                [](const RunResult& run, const TreeSnapshot&) { ASSERT_EQ(run.ExitCode, 128 + 9) << run.Output; });
}

TEST_P(CrashTest, AFullDiskAtAnyChangeEndsTheRunWithItsOldOrNewData) {
  AtEveryChange(
      GetParam(), [](int64_t n) { return FailAt(n, 101); },
      [this](const RunResult& run, const TreeSnapshot& between) {
        // Where the room for the copy-back is reserved, a full disk
        // is expected: the area is left as it was and the run goes on.
        if (run.ExitCode == 0) {
          EXPECT_NE(run.Output.find("Not enough free disk space"), std::string::npos) << run.Output;
          // /F formats blocks in place as it goes, and the pack ends
          // a start pointer past the end before it appends (DELTA's,
          // record 7); the rest is as it was.
          TreeSnapshot expected = Initial;
          if (GetParam().WritesInPlace) expected["BBS/AREA1.FBE"] = between.at("BBS/AREA1.FBE");
          std::string ended = expected["BBS/AREA1.FB"].Bytes;
          ended.replace(7 * 145 + 59, 4, std::string(4, '\xFF'));
          if (between.at("BBS/AREA1.FB").Bytes == ended) expected["BBS/AREA1.FB"].Bytes = ended;
          EXPECT_EQ(DescribeDifferences(expected, between), "");
          return;
        }
        ASSERT_EQ(run.ExitCode, 101) << run.Output;
        EXPECT_NE(run.Output.find("Runtime error 101: disk write error"), std::string::npos) << run.Output;
      });
}

// The power lost at every change: what no flush made durable is gone.
// Right after, the live files hold the old state or the new one, or a
// commit marked complete is left; the run after it ends as one or two
// undisturbed runs (two when the lost run had marked its commit).
TEST_P(CrashTest, PowerLostAtAnyChangeTheNextRunEndsAsAnUndisturbedRun) {
  const CrashCase& c = GetParam();
  Expected e = Undisturbed(c.Args);
  PowerLossSweep sweep;
  sweep.Args = c.Args;
  // lastkept too: a disk that writes a file's newest block first must not
  // find a mark whose staged records it lost.
  sweep.Modes = {"powerloss", "datalost", "lastkept"};
  sweep.CheckAfterCrash = [&](const TreeSnapshot& tree) {
    return StateBetween(Initial, e.Once.After, tree, c.WritesInPlace);
  };
  sweep.CheckAfterRerun = [&](const TreeSnapshot&, const TreeSnapshot& after) {
    std::string once = DescribeDifferences(e.Once.After, after);
    return once.empty() || DescribeDifferences(e.Twice.After, after).empty() ? std::string() : once;
  };
  PowerLossResult result = PowerLossAtEveryChange(Bbs, Initial, sweep);
  EXPECT_GT(result.Points, 20);
  EXPECT_EQ(result.Problems, "");
}

INSTANTIATE_TEST_SUITE_P(Options, CrashTest, ::testing::ValuesIn(CrashCases),
                         [](const ::testing::TestParamInfo<CrashCase>& info) {
                           std::string name;
                           for (const std::string& a : info.param.Args) {
                             for (char ch : a) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return info.param.Maintained ? name + "_Maintained" : name;
                         });

// A crash during the copy-back, then a run with other options: the commit
// is finished first, whatever the new run is asked to do, also when the run
// passes the area over (here it asks for the second to the tenth area).
TEST_F(ScatteredArea, AnInterruptedCommitIsFinishedByAnyLaterRun) {
  Baseline base = RunUndisturbed(Bbs, Initial, {"/S", "/E"});
  ASSERT_EQ(base.Run.ExitCode, 0) << base.Run.Output;
  int tried = 0;
  for (int64_t n : FaultPoints(base.Changes, 1)) {
    for (const char* later : {"/CS", "/#:1-9"}) {
      SCOPED_TRACE(later);
      RestoreTree(Bbs, Initial);
      RunResult killed = RunZelkWithFaults(Bbs, {"/S", "/E"}, {{"ZELK_FAULT", KillAt(n)}});
      ASSERT_EQ(killed.ExitCode, 128 + 9);
      if (!CompleteCommitLeft(SnapshotTree(Bbs))) continue;
      ++tried;
      RunResult other = RunZelk(Bbs, {later});
      ASSERT_EQ(other.ExitCode, 0) << other.Output;
      // The same files as the undisturbed run (the listed files' stamps are not
      // compared, and /CS changes nothing here: none of them is on disk).
      EXPECT_EQ(DescribeDifferences(base.After, SnapshotTree(Bbs)), "") << "killed at " << n;
    }
  }
  EXPECT_GT(tried, 6);
}

}  // namespace

namespace {

struct ForeignCase {
  const char* Name;  // host name of the file in the way
  std::vector<std::string> Args;
  int ExitCode;  // 5 when the run needs the name, else 0
};

// A file under a temporary's name that this program did not write is never
// used, emptied or removed: a run that needs the name stops before it
// changes anything, naming that file.
TEST_F(ScatteredArea, AForeignFileUnderATemporarysNameIsRefusedByName) {
  const ForeignCase cases[] = {
      {"AREA1.$B", {"/S"}, 5},  {"area1.$b", {"/E"}, 5},  {"AREA1.$BE", {"/E"}, 5},
      {"AREA1.$BE", {"/S"}, 0}, {"AREA1.$B", {"/CS"}, 0},
  };
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " with " + Label(c.Args));
    RestoreTree(Bbs, Initial);
    const std::string foreign = "an older program's listing";
    WriteBytes(Bbs.Host(std::string("BBS/") + c.Name), foreign);
    RunResult run = RunZelk(Bbs, c.Args);
    ASSERT_EQ(run.ExitCode, c.ExitCode) << run.Output;
    TreeSnapshot after = SnapshotTree(Bbs);
    EXPECT_EQ(after.at(std::string("BBS/") + c.Name).Bytes, foreign);
    if (c.ExitCode == 5) {
      std::string upper = c.Name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_NE(run.Output.find("Runtime error 5: access denied: C:\\BBS\\" + upper), std::string::npos) << run.Output;
      for (const char* file : {"BBS/AREA1.FB", "BBS/AREA1.FBE"}) {
        EXPECT_EQ(after.at(file).Bytes, Initial.at(file).Bytes) << file;
      }
    }
  }
}

}  // namespace

namespace {

// Two areas packed in one run, the power lost at every change, on a disk
// that may keep a directory's newest change and lose an older one: the
// first area's temporaries are gone in the order that leaves no pack file
// without the header that claims it, or the second area's run (and the next
// run) would stop at it.
TEST(PowerLoss, TheTemporariesOfOneAreaGoBeforeTheNextAreaBegins) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{}, AreaSpec{.ListingName = "AREA2"}});
  for (const char* name : {"AREA1", "AREA2"}) {
    WriteRecords(bbs.Host(std::string("BBS/") + name + ".FB"),
                 std::vector<FileRecord>{MakeFileRecord("B.ZIP", "b", 1), MakeFileRecord("A.ZIP", "a", 0)});
    WriteRecords(bbs.Host(std::string("BBS/") + name + ".FBE"),
                 std::vector<ExtDescRecord>{MakeExtBlock("A", {"a"}, -1), MakeExtBlock("B", {"b"}, -1),
                                            MakeExtBlock("DEAD", {"dead"}, -1)});
  }
  TreeSnapshot initial = SnapshotTree(bbs);
  Baseline once = RunUndisturbed(bbs, initial, {"/E"});
  Baseline twice = RunUndisturbed(bbs, once.After, {"/E"});
  PowerLossSweep sweep;
  sweep.Args = {"/E"};
  sweep.Modes = {"lastkept"};
  sweep.CheckAfterRerun = [&](const TreeSnapshot&, const TreeSnapshot& after) {
    std::string differences = DescribeDifferences(once.After, after);
    return differences.empty() || DescribeDifferences(twice.After, after).empty() ? std::string() : differences;
  };
  PowerLossResult result = PowerLossAtEveryChange(bbs, initial, sweep);
  EXPECT_GT(result.Points, 20);
  EXPECT_EQ(result.Problems, "");
}

}  // namespace
