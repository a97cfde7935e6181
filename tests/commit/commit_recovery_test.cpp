// What the start of an area does with what an earlier run left, as a table
// of what is found against what is done: no disk involved.
#include "commit/commit_recovery.h"

#include <gtest/gtest.h>

#include "commit/commit_header.h"
#include "testlib/bbs_builder.h"

namespace {

struct RecoveryCase {
  const char* Label;
  RecoveryFacts Facts;
  RecoveryPlan Plan;
};

constexpr RecoveryPlan Nothing{};
constexpr RecoveryPlan RefuseStaged{Refusal::Staged, false, false, false};
constexpr RecoveryPlan RefusePack{Refusal::Pack, false, false, false};
constexpr RecoveryPlan DropStaged{Refusal::None, false, true, false};
constexpr RecoveryPlan DropBoth{Refusal::None, false, true, true};
constexpr RecoveryPlan FinishBoth{Refusal::None, true, true, true};
constexpr RecoveryPlan FinishListing{Refusal::None, true, true, false};

// A marked commit with its pack, whole and bound to the area.
RecoveryFacts Marked(uint8_t phase) {
  RecoveryFacts f;
  f.Staged = StagedFound::Marked;
  f.Phase = phase;
  f.Bound = f.StagedWhole = f.PackExpected = f.PackPresent = f.PackWhole = true;
  return f;
}

template <typename Change>
RecoveryFacts With(RecoveryFacts f, Change change) {
  change(f);
  return f;
}

TEST(ChooseRecovery, FromWhatIsFoundAndWhatTheRunNeeds) {
  const RecoveryCase cases[] = {
      {"nothing left", {}, Nothing},
      {"marked, whole", Marked(Complete), FinishBoth},
      {"marked, sorted only", With(Marked(Complete), [](RecoveryFacts& f) { f.PackExpected = f.PackPresent = false; }),
       FinishListing},
      {"marked, staged from another pair", With(Marked(Complete), [](RecoveryFacts& f) { f.Bound = false; }),
       RefuseStaged},
      {"marked, staged listing short or damaged",
       With(Marked(Complete), [](RecoveryFacts& f) { f.StagedWhole = false; }), RefuseStaged},
      {"marked, damaged even when the run needs no name",
       With(Marked(Copied), [](RecoveryFacts& f) { f.StagedWhole = false; }), RefuseStaged},
      {"marked, pack short or damaged", With(Marked(Complete), [](RecoveryFacts& f) { f.PackWhole = false; }),
       RefusePack},
      {"marked, pack gone", With(Marked(Complete), [](RecoveryFacts& f) { f.PackPresent = f.PackWhole = false; }),
       RefusePack},
      {"copied, pack already deleted",
       With(Marked(Copied), [](RecoveryFacts& f) { f.PackPresent = f.PackWhole = false; }), DropStaged},
      {"copied, both left", Marked(Copied), DropBoth},
      {"marked without pack, a stranger under the pack's name, needed",
       With(Marked(Complete),
            [](RecoveryFacts& f) {
              f.PackExpected = f.PackWhole = false;
              f.NeedPackName = true;
            }),
       RefusePack},
      {"marked without pack, a stranger under the pack's name, not needed",
       With(Marked(Complete), [](RecoveryFacts& f) { f.PackExpected = f.PackWhole = false; }), FinishListing},
      {"building with its pack", {StagedFound::Building, 0, false, false, true, true}, DropBoth},
      {"building, pack not yet created", {StagedFound::Building, 0, false, false, true, false}, DropStaged},
      {"building, a stranger under the pack's name, needed",
       {StagedFound::Building, 0, false, false, false, true, false, false, true},
       RefusePack},
      {"created empty", {StagedFound::Empty}, DropStaged},
      {"foreign, name needed", {StagedFound::Foreign, 0, false, false, false, false, false, true, false}, RefuseStaged},
      {"foreign, name not needed", {StagedFound::Foreign}, Nothing},
      {"only a pack, needed", {StagedFound::Absent, 0, false, false, false, true, false, false, true}, RefusePack},
      {"only a pack, not needed", {StagedFound::Absent, 0, false, false, false, true}, Nothing},
  };
  for (const RecoveryCase& c : cases) {
    RecoveryPlan plan = ChooseRecovery(c.Facts);
    EXPECT_EQ(plan, c.Plan) << c.Label << ": refuse " << int(plan.Refuse) << ", copy " << plan.CopyBack << ", delete "
                            << plan.DeleteStaged << plan.DeletePack;
  }
}

// Every field survives the trip through a header; any byte flipped in it
// is told.
TEST(CommitHeader, RoundTripAndEveryFlippedByteIsTold) {
  CommitHeader h;
  h.Phase = Complete;
  h.Pack = h.Sorted = true;
  h.Records = 3999;
  h.TableRecords = 221;
  h.ImageRecords = 3999;
  h.MapRecords = 1;
  h.PackBlocks = 9;
  h.StagingAt = 40;
  h.Move = true;
  h.CutAt = 12;
  h.CutIfBytes = 49 * 257;
  h.KeptBlocks = 3;
  h.Listing = {1, 2, 3, 7};
  h.ExtDesc = {4, 5, 6, 8};
  h.ListingSum = 0x1122334455667788u;
  h.PackSum = 0x99AABBCCDDEEFF00u;
  FileRecord r = EncodeHeader(h);
  CommitHeader back;
  ASSERT_TRUE(DecodeHeader(r, back));
  EXPECT_EQ(EncodeHeader(back).Bytes, r.Bytes);
  EXPECT_EQ(StagedBlockNumber(back, 6), 46);
  EXPECT_EQ(StagedBlockNumber(back, -1), -1);
  EXPECT_EQ(ExtDescBlocksNeeded(back), 49);  // the staged copy until it is pointed at
  back.Phase = Pointed;
  EXPECT_EQ(ExtDescBlocksNeeded(back), 12);  // then the cut may have been made
  for (size_t b = 0; b < 144; ++b) {
    FileRecord damaged = r;
    damaged.Bytes[b] ^= 0x10;
    EXPECT_FALSE(DecodeHeader(damaged, back)) << "byte " << b;
  }
}

}  // namespace

namespace {

// A record read back after the copy-back wrote it: the BBS's write of the
// old record over ours gives its download count to the record's new
// place; a write the BBS made over ours, or none, changes nothing.
TEST(RepairStaleWrite, TheOldRecordWrittenBackGivesItsChangeToTheNewPlace) {
  FileRecord old = testlib::MakeFileRecord("OLD.ZIP", "the old one", 4, 100);
  FileRecord ours = testlib::MakeFileRecord("NEW.ZIP", "the new one", 7, 200);
  FileRecord home = testlib::MakeFileRecord("OLD.ZIP", "the old one", 1, 100);  // OLD.ZIP's new place
  FileRecord staleWrite = old;
  staleWrite.SetDownloads(9);
  FileRecord overOurs = ours;
  overOurs.SetDownloads(3);

  FileRecord h = home;
  EXPECT_TRUE(RepairStaleWrite(old, ours, h, staleWrite));
  FileRecord expected = home;
  expected.SetDownloads(9);
  EXPECT_EQ(h.Bytes, expected.Bytes);

  for (const FileRecord& found : {ours, overOurs}) {
    h = home;
    EXPECT_FALSE(RepairStaleWrite(old, ours, h, found));
    EXPECT_EQ(h.Bytes, home.Bytes);
  }
}

}  // namespace
