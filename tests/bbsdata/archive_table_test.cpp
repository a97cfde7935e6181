// Which archiver entry fits an extension, and the command line built from it.
#include "bbsdata/archive_table.h"

#include <gtest/gtest.h>

#include "../host/temp_tree.h"
#include "host/process/shell_text.h"

namespace {

struct TableTest : ::testing::Test {
  ArchiverTableRecord ArchiverTable;  // empty for each test

  void SetEntry(int k, bool active, const std::string& extension, const std::string& command) {
    ArchiverTable.SetActive(k, active);
    ArchiverTable.SetExtension(k, extension);
    ArchiverTable.SetExtractCommand(k, command);
  }
};

}  // namespace

TEST_F(TableTest, TheHighestActiveEntryWithTheExtensionInAnyCaseFits) {
  SetEntry(1, true, "ARJ", "arj");
  SetEntry(3, true, "ZIP", "first");
  SetEntry(7, true, "ZIP", "second");
  SetEntry(9, false, "ZIP", "inactive");
  SetEntry(10, true, "lzh", "lower");
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZIP"), 7);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ARJ"), 1);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".zip"), 7);  // letter case does not count
  EXPECT_EQ(FindArchiver(ArchiverTable, ".Zip"), 7);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".lzh"), 10);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".LZH"), 10);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZI"), 0);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZIPX"), 0);
  EXPECT_EQ(FindArchiver(ArchiverTable, ""), 0);     // a name without extension
  EXPECT_EQ(FindArchiver(ArchiverTable, "ZIP"), 0);  // the dot belongs to the compared text
  SetEntry(7, false, "ZIP", "second");
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZIP"), 3);
  // Entries that differ only in case are one type: the higher still wins.
  SetEntry(8, true, "zip", "lower zip");
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZIP"), 8);
}

TEST_F(TableTest, AnExtensionLongerThanThreeNeverFits) {
  // Written past the editor's limit, as another program might have.
  ArchiverTable.Bytes[0] = 1;
  // Entry 1 begins at offset 0 with its active byte, then the extension's length byte, then its
  // characters.
  ArchiverTable.Bytes[1] = 4;
  std::memcpy(&ArchiverTable.Bytes[2], "ZIPX", 4);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZIP"), 0);
  EXPECT_EQ(FindArchiver(ArchiverTable, ".ZIPX"), 1);  // ExtensionPart never gives this text
}

TEST_F(TableTest, PlaceholdersBecomeQuotedWordsInOnePass) {
  TempTree tree;
  tree.Dir("files");
  tree.File("files/file.zip");
  ScopedEnv drive("ZELK_DRIVE_Q", tree.Root);
  std::string archive = ShellQuote(tree.Path("files/file.zip"));
  std::string directory = ShellQuote(tree.Path("TMP/"));
  const std::pair<const char*, std::string> cases[] = {
      {"unzip -o -j -C -qq ~AF ~AI -d ~AP", "unzip -o -j -C -qq " + archive + " FILE_ID.DIZ DESC.SDI -d " + directory},
      {"x ~AF~AF", "x " + archive + archive},
      {"x ~af ~Ap ~A", "x ~af ~Ap ~A"},
      {"no placeholders", "no placeholders"},
      {"", ""},
      {"~AP~AI", directory + "FILE_ID.DIZ DESC.SDI"},
  };
  SetEntry(2, true, "ZIP", "");
  for (const auto& [pattern, expected] : cases) {
    ArchiverTable.SetExtractCommand(2, pattern);
    EXPECT_EQ(
        BuildExtractCommand(ArchiverTable, 2, ShellPathWord("Q:\\FILES\\FILE    .ZIP"), ShellPathWord("Q:\\TMP", true)),
        expected + " > /dev/null")
        << pattern;
  }
}

TEST_F(TableTest, TextInANameIsNeverReplacedAgainNorCut) {
  TempTree tree;
  ScopedEnv drive("ZELK_DRIVE_Q", tree.Root);
  SetEntry(1, true, "ZIP", "x ~AF ~AI ~AP");
  std::string line =
      BuildExtractCommand(ArchiverTable, 1, ShellPathWord("Q:\\~AF~AI~AP'.ZIP"), ShellPathWord("Q:\\T~AP", true));
  EXPECT_EQ(line, "x " + ShellQuote(tree.Path("~AF~AI~AP'.ZIP")) + " FILE_ID.DIZ DESC.SDI " +
                      ShellQuote(tree.Path("T~AP/")) + " > /dev/null");
  // A long directory and template give a line longer than 255 characters, whole.
  std::string longDirectory = "Q:\\" + std::string(200, 'D');
  SetEntry(1, true, "ZIP", std::string(200, 'c') + " ~AP");
  line = BuildExtractCommand(ArchiverTable, 1, ShellPathWord("Q:\\A.ZIP"), ShellPathWord(longDirectory, true));
  EXPECT_GT(line.size(), 400u);
  EXPECT_TRUE(line.ends_with(ShellQuote(tree.Path(std::string(200, 'D') + "/")) + " > /dev/null"));
}
