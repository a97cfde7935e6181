/*
 * Imports small FILES.BBS lists into a scratch area and checks the message left on the activity
 * line, the outcome counters and the listing form of names. The fixture opens an empty listing
 * beside an index that already holds DUP.ZIP for area 3. LineAfter writes a list, notes the listed
 * names, imports, forgets the names and reads the screen; it does not reset the listing between
 * calls.
 */
#include "import/files_bbs_import.h"

#include <gtest/gtest.h>

#include <string>

#include "../maint/maint_fixture.h"
#include "../run/screen_cells.h"
#include "bbsdata/file_index.h"
#include "import/duplicate_check.h"
#include "screen/console.h"

using namespace screen_cells;

namespace {

class ListImportTest : public MaintFixture {
 protected:
  void SetUp() override {
    MaintFixture::SetUp();
    ResetConsoleForTests();
    Config.SetDataPath("T:\\BBS\\");
    Index.Path = IndexPath(Config.DataPath());
    Options.UploaderName = "ZELK";
    testlib::WriteIndex(Bbs, 1, {{"DUP.ZIP", 3}});
    OpenListing({});
    OpenExtDesc({});
  }
  // The activity line after importing a list, trailing blanks removed.
  std::string LineAfter(const std::string& list) {
    testlib::WriteList(Bbs, "FILES/FILES.BBS", list);
    NoteListedNames(Area.Names, Files.ListingFile);
    ImportListFile(Area, "FILES.BBS");
    ForgetListedNames(Area.Names);
    std::string text = ScreenText(14, 15, 63);
    // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(ListImportTest, ActivityLineMessages) {
  testlib::WriteBytes(FileHost("A.ZIP"), "a");
  testlib::WriteBytes(FileHost("DUP.ZIP"), "d");
  EXPECT_EQ(LineAfter("MISSING.ZIP not on disk\r\n"), "Importing FILES.BBS");
  EXPECT_EQ(LineAfter("DUP.ZIP listed\r\n"), "\"DUP     .ZIP\" duplicates existing file - ignored");
  EXPECT_EQ(LineAfter("A.ZIP new\r\n"), "\"A       .ZIP\" - importing FILES.BBS description");
  EXPECT_EQ(ScreenAttr(14, 15), 0x0F);
}

// Every entry of a list is counted once: imported, or passed over by why.
TEST_F(ListImportTest, EntriesAreCountedByWhatBecameOfThem) {
  testlib::WriteBytes(FileHost("A.ZIP"), "a");
  testlib::WriteBytes(FileHost("B.ZIP"), "b");
  testlib::WriteBytes(FileHost("DUP.ZIP"), "d");
  // A and B are imported, DUP and the second A are duplicates, MISSING has no file, and the
  // wildcard and the nameless entry are rejected: seven in all. The "+" line and the last line add
  // to no count.
  LineAfter(
      "A.ZIP new\r\n+ more of it\r\nDUP.ZIP listed\r\nMISSING.ZIP gone\r\n*.ZIP every file\r\n"
      ".ZIP no name\r\nB.ZIP new too\r\nA.ZIP twice in one list\r\nnot an entry\r\n");
  const ChangeCounts& changed = Area.Outcome.Changed;
  EXPECT_EQ(changed.Imported, static_cast<int64_t>(testlib::ReadRecords<FileRecord>(ListingHost(".FB")).size()));
  EXPECT_EQ(changed.Imported, 2);
  EXPECT_EQ(changed.Duplicates, 2);
  EXPECT_EQ(changed.Missing, 1);
  EXPECT_EQ(changed.Rejected, 2);
  EXPECT_EQ(changed.Diz, 0);
}

TEST_F(ListImportTest, ListingNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"FILE.ZIP", "FILE    .ZIP"}, {"readme.1st", "readme  .1st"},
      {"A.B", "A       .B"},        {"LONGERNAME.ZIP", "LONGERNA.ZIP"},
      {"X.ABCDEF", "X       .ABC"}, {"..\\DIR\\F.ZIP", "F       .ZIP"},
      {"NODOT.", "NODOT   ."},
  };
  // The base is padded or cut to 8 characters, the extension cut to 3 but not padded; directories
  // go, letter case stays.
  for (const auto& [word, expected] : cases) EXPECT_EQ(ListingNameOf(word).Str(), expected) << word;
}

}  // namespace
