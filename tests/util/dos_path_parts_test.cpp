/*
 * Checks how a DOS path is split into drive, directory, name and extension, and how a directory
 * gets its closing backslash. The tests run tables of literal inputs through the functions and
 * compare the text that comes out. The last separator ends the directory and the first dot after
 * it ends the name. Length limits have their own test, since a cut part no longer matches the path
 * it came from.
 */
#include "util/dos_path_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Repeat(char ch, int n) { return std::string(static_cast<size_t>(n), ch); }

TEST(AddBackslash, AppendsOnlyWhenMissing) {
  struct Case {
    std::string Input, Expected;
  };
  const std::vector<Case> cases = {
      {"", "\\"},
      {"C:", "C:\\"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"C:\\BBS", "C:\\BBS\\"},
      {"BBS/", "BBS/\\"},  // only a backslash counts
      {Repeat('a', 254), Repeat('a', 254) + "\\"},
      {Repeat('a', 255), Repeat('a', 255)},  // no room: cut at 255
  };
  for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.Input).Str(), c.Expected) << c.Input;
}

TEST(DriveNumber, FirstCharacterBeforeAColon) {
  struct Case {
    std::string Path;
    uint8_t Expected;
  };
  // The number is the upper-cased character minus 64, so "c:" gives 67 - 64 = 3; the colon has to
  // be the second character.
  const std::vector<Case> cases = {
      {"c:\\files", 3}, {"A:", 1},      {"a:x", 1}, {"Z:\\", 26}, {"FILES", 0}, {"\\FILES", 0},
      {"A", 0},         {"", 0},        {":A", 0},  {"AB:", 0},   {"1:", 241},  // '1' is 49: 49 - 64 kept to 8 bits
      {"@:", 0},        {"\xE9:", 169},                                         // no case change above 127
  };
  for (const Case& c : cases) EXPECT_EQ(DriveNumber(c.Path), c.Expected) << c.Path;
}

TEST(PathParts, SplitAtTheLastSeparatorAndTheFirstDot) {
  struct Case {
    std::string Path, Directory, Name, Extension;
  };
  // A colon separates too, so "A:README" gives "A:" and "README". A dot before the last separator
  // belongs to the directory. The name is cut to 8 characters and the extension to 4 with its dot:
  // ".PROFILE" leaves ".PRO".
  const std::vector<Case> cases = {
      {"C:\\BBS\\FILES\\DOC.TAR.GZ", "C:\\BBS\\FILES\\", "DOC", ".TAR"},
      {"A:README", "A:", "README", ""},
      {"FILE    .ZIP", "", "FILE    ", ".ZIP"},
      {"LONGFILENAME.TXT", "", "LONGFILE", ".TXT"},
      {".PROFILE", "", "", ".PRO"},
      {"ARCHIVE", "", "ARCHIVE", ""},
      {"NAME.", "", "NAME", "."},
      {"C:\\DIR.X\\FILE", "C:\\DIR.X\\", "FILE", ""},
      {"C:", "C:", "", ""},
      {"\\", "\\", "", ""},
      {"", "", "", ""},
      {"C:\\BBS\\", "C:\\BBS\\", "", ""},
      {"D:FILES\\A.B", "D:FILES\\", "A", ".B"},
      {"dir/sub/f.txt", "dir/sub/", "f", ".txt"},  // the host's "/" separates too
      {"T:\\AREA/FILES.BB?", "T:\\AREA/", "FILES", ".BB?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryPart(c.Path).Str(), c.Directory) << c.Path;
    EXPECT_EQ(NamePart(c.Path).Str(), c.Name) << c.Path;
    EXPECT_EQ(ExtensionPart(c.Path).Str(), c.Extension) << c.Path;
  }
}

TEST(PathParts, LongPathsAreCut) {
  // The directory part keeps its first 67 characters, whatever the length.
  std::string longDirectory = "C:\\" + Repeat('D', 80) + "\\";
  EXPECT_EQ(DirectoryPart(longDirectory + "NAME.EXT").Str(), longDirectory.substr(0, 67));

  // Name and extension look only at the first 79 characters.
  std::string straddling = "C:\\" + Repeat('D', 69) + "\\FILE.ZIP";  // 81 characters
  // The directory takes 73 characters, so the 79 looked at end in "FILE.Z".
  EXPECT_EQ(NamePart(straddling).Str(), "FILE");
  EXPECT_EQ(ExtensionPart(straddling).Str(), ".Z");
  std::string beyond = longDirectory + "NAME.EXT";  // the last "\" lies past 79
  // Within 79 characters lie "C:\" and 76 D's: the name starts after that backslash and is cut to
  // 8, and no dot is in reach.
  EXPECT_EQ(NamePart(beyond).Str(), "DDDDDDDD");
  EXPECT_EQ(ExtensionPart(beyond).Str(), "");
}

}  // namespace
