#include "import/duplicate_check.h"

#include <gtest/gtest.h>

#include <string>

#include "../maint/maint_fixture.h"
#include "../run/screen_cells.h"
#include "bbsdata/file_index.h"
#include "screen/console.h"

using namespace screen_cells;

namespace {

class DuplicateCheckTest : public MaintFixture {
 protected:
  void SetUp() override {
    MaintFixture::SetUp();
    ResetConsoleForTests();
    Config.SetDataPath("T:\\BBS\\");
    Index.Path = IndexPath(Config.DataPath());
    Files.AreaNumber = 6;
  }
  std::string ActivityLine() { return ScreenText(14, 15, 63); }
};

TEST_F(DuplicateCheckTest, MessageForADuplicateAndABlankLineOtherwise) {
  testlib::WriteIndex(Bbs, 1, {{"file.zip", 2}});
  OpenListing({});
  NoteListedNames(Area.Names, Files.ListingFile);
  WriteColourAt(14, 15, "|15earlier message");
  EXPECT_FALSE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "OTHER   .ZIP"));
  EXPECT_EQ(ActivityLine(), std::string(63, ' '));

  EXPECT_TRUE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "FILE    .ZIP"));
  std::string message = "\"FILE    .ZIP\" duplicates existing file - ignored";
  EXPECT_EQ(ActivityLine(), message + std::string(63 - message.size(), ' '));
  EXPECT_EQ(ScreenAttr(14, 15), 0x0F);
  EXPECT_EQ(testlib::ReadBytes(Bbs.Host("BBS/FILES.IDX")).size(), 42u);  // the check writes nothing
}

// A record in the area's own listing whose name the index lacks, as a run
// stopped between the record and its index entry leaves it: the entry is
// a duplicate, and the missing index entry is added once.
TEST_F(DuplicateCheckTest, ListedNameMissingFromTheIndexIsCompleted) {
  testlib::WriteIndex(Bbs, 1, {});
  OpenListing({testlib::MakeFileRecord("Killed  .zip", "record written, index entry not")});
  NoteListedNames(Area.Names, Files.ListingFile);
  EXPECT_TRUE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "KILLED  .ZIP"));
  std::vector<IndexRecord> index = testlib::ReadRecords<IndexRecord>(Bbs.Host("BBS/FILES.IDX"));
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[1].Name().Str(), "Killed  .zip");
  EXPECT_EQ(index[1].Area(), 6);
  EXPECT_TRUE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "killed.zip"));
  EXPECT_EQ(testlib::ReadRecords<IndexRecord>(Bbs.Host("BBS/FILES.IDX")).size(), 2u);
}

}  // namespace

namespace {

// The records this pass appended count as listed, whatever the index
// answers; their index entries went out with them, so none is added.
TEST_F(DuplicateCheckTest, ThisPassesRecordsAreListedToo) {
  testlib::WriteIndex(Bbs, 1, {});
  OpenListing({});
  NoteListedNames(Area.Names, Files.ListingFile);
  EXPECT_FALSE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "NEW     .ZIP"));
  NoteImportedName(Area.Names, "NEW     .ZIP");
  EXPECT_TRUE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "new.zip"));
  EXPECT_EQ(testlib::ReadBytes(Bbs.Host("BBS/FILES.IDX")).size(), 21u);
  NoteListedNames(Area.Names, Files.ListingFile);  // the next area's pass
  EXPECT_FALSE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "NEW     .ZIP"));
}

}  // namespace

namespace {

// The listing is read whole, however many reads that takes: a name listed
// far down (past the first reads' records, and as the very last) is found.
TEST_F(DuplicateCheckTest, NamesFarDownTheListingAreFound) {
  testlib::WriteIndex(Bbs, 1, {});
  std::vector<FileRecord> listing;
  for (int k = 0; k < 3000; ++k) listing.push_back(testlib::MakeFileRecord("F" + std::to_string(k) + ".ZIP", "x"));
  OpenListing(listing);
  NoteListedNames(Area.Names, Files.ListingFile);
  for (int k : {0, 511, 512, 513, 1024, 2047, 2999}) {
    EXPECT_TRUE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "F" + std::to_string(k) + ".ZIP")) << k;
  }
  EXPECT_FALSE(IsDuplicate(Index, Area.Names, Files.AreaNumber, "F3000.ZIP"));
}

}  // namespace
