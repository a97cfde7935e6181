// Imports stopped at every change they make, killed or with a full disk,
// then run again: no record without its blocks, no list deleted before all
// its entries are written, no entry imported twice, and the old records of
// the listing, the extended descriptions and the index as they were.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbsdata/file_index.h"
#include "host/io/dos_error.h"
#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;

namespace {

// What an entry of the lists becomes: its description and extended lines.
struct Expected {
  std::string Description;
  std::vector<std::string> Lines;
};

const std::map<std::string, Expected>& Entries() {
  static const std::map<std::string, Expected> entries = {
      {"A       .ZIP", {"alpha", {"a1"}}},   {"B       .ZIP", {"beta", {"b1", "b2", "b3", "b4", "b5", "b6", "b7"}}},
      {"C       .ZIP", {"gamma", {}}},       {"E       .ZIP", {"second list", {"e1", "e2"}}},
      {"GONE    .ZIP", {"missing", {"g1"}}},
  };
  return entries;
}

class ImportCrash : public ::testing::Test {
 protected:
  TestBbs Bbs;
  TreeSnapshot Initial;
  FileRecord Old = MakeFileRecord(BlankFilled("OLD.ZIP"), "old", 0);
  std::string OldIndex;
  bool ListsKept = false;  // /IK: the lists stay, and a complete import leaves them

  void SetUp() override {
    AreaSpec area;
    area.FilePath = "C:\\FILES\\";
    WriteStandardBbs(Bbs, {area});
    WriteRecords(Bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{Old});
    WriteRecords(Bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{MakeExtBlock("OLD.ZIP", {"old line"}, -1)});
    OldIndex = IndexBytes(1, {{BlankFilled("OLD.ZIP"), 0}, {"DUP.ZIP", 5}});
    WriteBytes(Bbs.Host("BBS/FILES.IDX"), OldIndex);
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "DUP.ZIP", "E.ZIP"}) {
      WriteBytes(Bbs.Host(std::string("FILES/") + name), "data");
    }
    WriteList(Bbs, "FILES/FILES.BBS",
              "A.ZIP alpha\r\n|a1\r\nB.ZIP beta\r\n|b1\r\n|b2\r\n|b3\r\n|b4\r\n|b5\r\n|b6\r\n|b7\r\n"
              "DUP.ZIP listed elsewhere\r\n|d1\r\nC.ZIP gamma\r\nGONE.ZIP missing\r\n|g1\r\n");
    WriteList(Bbs, "FILES/FILES.BB1", "E.ZIP second list\r\n|e1\r\n|e2\r\n");
    Initial = SnapshotTree(Bbs);
  }

  // The invariants that hold at every moment; complete adds that every
  // entry is imported and both lists are gone.
  std::string Check(const TreeSnapshot& tree, bool withMissing, bool complete, bool packed) {
    std::string problems;
    auto problem = [&](const std::string& text) { problems += text + "\n"; };
    for (const char* path : {"BBS/AREA1.FB", "BBS/AREA1.FBE", "BBS/FILES.IDX"}) {
      if (!tree.count(path)) return std::string("missing ") + path;
    }
    const std::string& listing = tree.at("BBS/AREA1.FB").Bytes;
    const std::string& ext = tree.at("BBS/AREA1.FBE").Bytes;
    const std::string& index = tree.at("BBS/FILES.IDX").Bytes;
    if (listing.size() % FileRecord::Size != 0) problem("listing ends in a partial record");
    if (ext.size() % ExtDescRecord::Size != 0) problem("extended descriptions end in a partial block");
    if (index.size() % IndexRecord::Size != 0) problem("index ends in a partial record");
    if (index.substr(0, OldIndex.size()) != OldIndex) problem("old index records changed");
    std::vector<ExtDescRecord> blocks(ext.size() / ExtDescRecord::Size);
    for (size_t i = 0; i < blocks.size(); ++i) {
      std::copy_n(ext.data() + i * ExtDescRecord::Size, ExtDescRecord::Size,
                  reinterpret_cast<char*>(blocks[i].Bytes.data()));
    }
    auto chain = [&](int32_t p) {
      std::vector<std::string> lines;
      for (int hops = 0; p >= 0 && p < int32_t(blocks.size()) && hops < 100; ++hops) {
        for (int k = 1; k <= 5; ++k) lines.push_back(blocks[size_t(p)].Line(k).Str());
        p = blocks[size_t(p)].NextBlock();
      }
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
      return lines;
    };
    std::set<std::string> listed;
    for (size_t i = 0; i < listing.size() / FileRecord::Size; ++i) {
      FileRecord f;
      std::copy_n(listing.data() + i * FileRecord::Size, FileRecord::Size, reinterpret_cast<char*>(f.Bytes.data()));
      std::string name = f.Name().Str();
      if (name == Old.Name().Str()) {  // first, unless sorted
        if (chain(f.ExtDescStart()) != std::vector<std::string>{"old line"}) problem("old chain changed");
        if (!packed && (i != 0 || f.Bytes != Old.Bytes)) problem("old record changed");
        if (!listed.insert(name).second) problem("old record twice");
        continue;
      }
      auto it = Entries().find(name);
      if (it == Entries().end()) {
        problem("unexpected record " + name);
        continue;
      }
      if (!listed.insert(name).second) problem("imported twice: " + name);
      if (f.Description().Str() != it->second.Description) problem("description of " + name);
      if (chain(f.ExtDescStart()) != it->second.Lines) problem("extended lines of " + name);
    }
    std::multiset<std::string> indexed;
    for (size_t r = OldIndex.size() / IndexRecord::Size; r < index.size() / IndexRecord::Size; ++r) {
      IndexRecord rec;
      std::copy_n(index.data() + r * IndexRecord::Size, IndexRecord::Size, reinterpret_cast<char*>(rec.Bytes.data()));
      indexed.insert(rec.Name().Str());
    }
    for (const std::string& name : indexed) {
      if (indexed.count(name) > 1) problem("indexed twice: " + name);
      if (!listed.count(name)) problem("indexed but not listed: " + name);
    }
    bool bbsGone = !tree.count("FILES/FILES.BBS"), bb1Gone = !tree.count("FILES/FILES.BB1");
    for (const char* name : {"A       .ZIP", "B       .ZIP", "C       .ZIP"}) {
      if (bbsGone && !listed.count(name)) problem(std::string("FILES.BBS deleted before ") + name);
    }
    if (bb1Gone && !listed.count("E       .ZIP")) problem("FILES.BB1 deleted before its entry");
    if (complete) {
      size_t want = withMissing ? 6 : 5;  // with the old record
      if (listed.size() != want) problem("imported " + std::to_string(listed.size()) + " entries");
      if (listed.size() != indexed.size() + 1) problem("listing and index disagree");
      if (ListsKept && (bbsGone || bb1Gone)) problem("a list is gone under /IK");
      if (!ListsKept && (!bbsGone || !bb1Gone)) problem("a list is left");
    }
    return problems;
  }

  void StopAtEveryChange(const std::vector<std::string>& args, bool withMissing, bool packed) {
    Baseline base = RunUndisturbed(Bbs, Initial, args);
    ASSERT_EQ(base.Run.ExitCode, 0) << base.Run.Output;
    ASSERT_EQ(Check(base.After, withMissing, true, packed), "");
    ASSERT_GT(base.Changes, 10);
    for (int64_t n : FaultPoints(base.Changes, 1)) {
      for (const std::string& fault : {KillAt(n), FailAt(n, DosWriteError)}) {
        CrashOutcome out = RunFaultedThenRerun(Bbs, Initial, args, fault);
        EXPECT_EQ(Check(out.Between, withMissing, false, packed), "") << fault;
        EXPECT_EQ(out.Rerun.ExitCode, 0) << fault << "\n" << out.Rerun.Output;
        EXPECT_EQ(Check(out.After, withMissing, true, packed), "") << fault;
      }
    }
  }

  // The power lost at every change: what was flushed holds the same
  // invariants, and the re-run completes the import.
  void PowerLostAtEveryChange(const std::vector<std::string>& args, bool withMissing, bool packed) {
    PowerLossSweep sweep;
    sweep.Args = args;
    sweep.DataKeptOf = {".FB", ".FBE", "FILES.IDX"};
    sweep.CheckAfterCrash = [&](const TreeSnapshot& tree) { return Check(tree, withMissing, false, packed); };
    sweep.CheckAfterRerun = [&](const TreeSnapshot&, const TreeSnapshot& tree) {
      return Check(tree, withMissing, true, packed);
    };
    PowerLossResult result = PowerLossAtEveryChange(Bbs, Initial, sweep);
    EXPECT_GT(result.Points, 10);
    EXPECT_EQ(result.Problems, "");
  }
};

TEST_F(ImportCrash, ImportPowerLostAtEveryChange) { PowerLostAtEveryChange({"/I"}, false, false); }

// With the lists kept nothing waits for the flushes, yet a record on disk
// must still not point past its blocks, nor an index entry name a record
// that is not on disk: the next run would take them for duplicates.
TEST_F(ImportCrash, ImportKeepingListsPowerLostAtEveryChange) {
  ListsKept = true;
  PowerLostAtEveryChange({"/I", "/IK"}, false, false);
}

TEST_F(ImportCrash, ImportMissingPowerLostAtEveryChange) { PowerLostAtEveryChange({"/I", "/IM"}, true, false); }

TEST_F(ImportCrash, ImportSortAndPackPowerLostAtEveryChange) {
  PowerLostAtEveryChange({"/I", "/S", "/E"}, false, true);
}

TEST_F(ImportCrash, ImportStoppedAtEveryChange) { StopAtEveryChange({"/I"}, false, false); }

TEST_F(ImportCrash, ImportMissingStoppedAtEveryChange) { StopAtEveryChange({"/I", "/IM"}, true, false); }

// With the sort and the pack after the import in the same pass.
TEST_F(ImportCrash, ImportSortAndPackStoppedAtEveryChange) { StopAtEveryChange({"/I", "/S", "/E"}, false, true); }

}  // namespace
