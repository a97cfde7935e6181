// The commit of a packed area when another program appended uploads after
// the walk: their blocks stay where they are, or move with their records
// when the pack grew over them, and every chain stays its own.
#include "pass/area_commit.h"

#include "pass/ext_desc.h"
#include "pass/packing.h"
#include "pass/sorting.h"
#include "maint_fixture.h"

namespace {

using testlib::BlankFilled;
using testlib::MakeExtBlock;
using testlib::MakeFileRecord;

ExtDescRecord Owned(const std::string& owner, int32_t next) { return MakeExtBlock(owner, {"of " + owner}, next); }

class AreaCommitTest : public MaintFixture {
 protected:
  // The pass over the listing as it stands: walk, pack and stage each record.
  void Pass() {
    Options.PackExtended = true;
    BeginPacking(Area, AreaFreeSpace());
    ASSERT_TRUE(Area.PackThisArea);
    std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
    for (const FileRecord& r : listing) {
      State.CurrentFile = r;
      ProcessExtDesc(Area, Changes);
      StageRecord(State.CurrentFile);
    }
    NoteWalkedBlocks();
  }
  // An upload as the BBS makes it: its block at the end, then its record.
  void Upload(const std::string& name) {
    std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
    int32_t at = static_cast<int32_t>(blocks.size());
    blocks.push_back(Owned(name, -1));
    testlib::WriteRecords(ListingHost(".FBE"), blocks);
    std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
    listing.push_back(MakeFileRecord(name, "upload", at));
    testlib::WriteRecords(ListingHost(".FB"), listing);
  }
  void Commit() {
    FinishPacking(Area);
    CommitArea(Area);
  }
  // The owners along each record's chain, record by record.
  std::vector<std::string> Chains() {
    std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
    std::vector<std::string> chains;
    for (const FileRecord& r : testlib::ReadRecords<FileRecord>(ListingHost(".FB"))) {
      std::string chain = r.Name().Str() + ":";
      for (int32_t at = r.ExtDescStart(); at >= 0 && static_cast<size_t>(at) < blocks.size() && chain.size() < 80;
           at = blocks[static_cast<size_t>(at)].NextBlock()) {
        chain += " " + blocks[static_cast<size_t>(at)].OwnerName().Str();
      }
      chains.push_back(chain);
    }
    return chains;
  }
};

TEST_F(AreaCommitTest, BlocksAppendedAfterTheWalkStayWhereTheyAre) {
  OpenListing({MakeFileRecord("A", "a", 3), MakeFileRecord("B", "b", 1)});
  OpenExtDesc({Owned("X", -1), Owned("B", 2), Owned("B", -1), Owned("A", -1)});
  Pass();
  Upload("U");
  Commit();
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "B: B B", "U: U"}));
  // The pack's three blocks, the old fourth (no longer used) and the upload.
  std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[4].OwnerName().Str(), "U");
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$B")));
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$BE")));
}

TEST_F(AreaCommitTest, AChainAppendedBeforeTheWalkEndedIsPackedWithItsLateRecord) {
  OpenListing({MakeFileRecord("A", "a", 1)});
  OpenExtDesc({Owned("X", -1), Owned("A", -1), Owned("Y", -1)});
  // The block is there before the walk ends, its record only after.
  std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
  blocks.push_back(Owned("L", -1));
  testlib::WriteRecords(ListingHost(".FBE"), blocks);
  Pass();
  std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
  listing.push_back(MakeFileRecord("L", "late", 3));
  testlib::WriteRecords(ListingHost(".FB"), listing);
  Commit();
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "L: L"}));
  EXPECT_EQ(testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE")).size(), 2u);
}

TEST_F(AreaCommitTest, UploadsMoveWithTheirRecordsWhenThePackGrewOverThem) {
  // Two records share one chain, which the pack stores twice: the pack is
  // longer than the file was, and would cover the upload's block.
  OpenListing({MakeFileRecord("A", "a", 0), MakeFileRecord("B", "b", 0)});
  OpenExtDesc({Owned("S", 1), Owned("S", -1)});
  Pass();
  Upload("U");
  Upload("V");
  Commit();
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: S S", "B: S S", "U: U", "V: V"}));
  EXPECT_EQ(testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE")).size(), 6u);
}

}  // namespace
