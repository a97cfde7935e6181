#include "host/files/matching_files.h"
#include "host/process/system.h"
#include "util/dos_path_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testlib/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Repeat(char ch, int n) { return std::string(static_cast<size_t>(n), ch); }

TEST(ProgramDirectory, IsTheExecutablesDirectoryAsADosPath) {
  std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
  for (char& ch : exe) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(ProgramDirectory().Str(), exe);
}

// A scratch directory mapped to drive T:.
class DriveT : public ::testing::Test {
 protected:
  void SetUp() override { setenv("ZELK_DRIVE_T", Root.c_str(), 1); }
  void TearDown() override { unsetenv("ZELK_DRIVE_T"); }
  void MakeFile(const std::string& relative, mode_t mode = 0644) {
    fs::path path = Root / relative;
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("x", f);
    std::fclose(f);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  bool OnDisk(const std::string& relative) const { return fs::exists(Root / relative); }

  testlib::TempDir Dir{"zelk_paths"};
  fs::path Root = Dir.Root;
};

TEST_F(DriveT, FileExistsFindsOnlyOrdinaryFiles) {
  MakeFile("file.zip");
  MakeFile("README");
  MakeFile(".hidden");
  MakeFile("locked.txt", 0444);
  MakeFile("sub/inner.doc");
  fs::create_directory(Root / "empty.dir");
  struct Case {
    std::string Name;
    bool Exists;
  };
  const std::vector<Case> cases = {
      {"T:\\file.zip", true},
      {"T:\\FILE.ZIP", true},  // letter case does not matter
      {"t:\\File.Zip", true},
      {"T:\\FILE    .ZIP", true},  // blank-filled as the listing stores it
      {"T:\\README", true},
      {"T:\\README  ", true},
      {"T:\\LOCKED.TXT", true},  // read-only is still an ordinary file
      {"T:\\SUB\\INNER.DOC", true},
      {"T:\\SUB\\INNER   .DOC", true},
      {"T:\\*.ZIP", true},  // a wildcard with a match
      {"T:\\*.*", true},
      {"T:\\FILE.Z?P", true},
      {"T:\\????????.???", true},
      {"T:\\*.ARJ", false},
      {"T:\\SUB", false},  // a directory is not a file
      {"T:\\EMPTY.DIR", false},
      {"T:\\SUB\\*.ZIP", false},
      {"T:\\.hidden", false},  // hidden files do not count
      {"T:\\.HIDDEN", false},
      {"T:\\MISSING.ZIP", false},
      {"T:\\NODIR\\FILE.ZIP", false},
      {"Q:\\FILE.ZIP", false},  // a drive that does not exist
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.Name), c.Exists) << c.Name;
}

TEST_F(DriveT, DeleteMatchingSparesReadOnlyHiddenAndOtherFiles) {
  MakeFile("files.bbs");
  MakeFile("FILES.BB1");
  MakeFile("files.bb");
  MakeFile("files.bb2", 0444);  // no write bits
  MakeFile("files.bb3", 0400);
  MakeFile(".files.bbs");  // hidden
  MakeFile("files.txt");
  MakeFile("files.bbsx");
  MakeFile("sub/files.bbs");
  fs::create_directory(Root / "files.bbd");

  DeleteMatching("T:\\FILES.BB?");

  struct Case {
    std::string Name;
    bool Kept;
  };
  const std::vector<Case> cases = {
      {"files.bbs", false}, {"FILES.BB1", false}, {"files.bb", false},  {"files.bb2", true},     {"files.bb3", true},
      {".files.bbs", true}, {"files.txt", true},  {"files.bbsx", true}, {"sub/files.bbs", true}, {"files.bbd", true},
  };
  for (const Case& c : cases) EXPECT_EQ(OnDisk(c.Name), c.Kept) << c.Name;
}

TEST_F(DriveT, DeleteMatchingReachesBlankFilledNames) {
  MakeFile("area/file.zip");
  MakeFile("area/file.arj");
  DeleteMatching("T:\\AREA\\FILE    .ZIP");
  EXPECT_FALSE(OnDisk("area/file.zip"));
  EXPECT_TRUE(OnDisk("area/file.arj"));
}

TEST_F(DriveT, DeleteMatchingWithNothingToMatchChangesNothing) {
  MakeFile("keep.txt");
  DeleteMatching("T:\\*.BBS");
  DeleteMatching("T:\\NODIR\\*.*");
  DeleteMatching("Q:\\*.*");
  DeleteMatching("");
  EXPECT_TRUE(OnDisk("keep.txt"));
}

TEST_F(DriveT, DeleteMatchingUnderAnOverlongDirectoryDeletesNothing) {
  // 3 + 4 * 21 = 87 characters of directory: the cut part reaches no file.
  std::string component = Repeat('d', 20);
  std::string relative = component + "/" + component + "/" + component + "/" + component;
  MakeFile(relative + "/victim.txt");
  std::string dos = "T:\\" + component + "\\" + component + "\\" + component + "\\" + component + "\\*.TXT";
  ASSERT_TRUE(FileExists(dos));
  DeleteMatching(dos);
  EXPECT_TRUE(OnDisk(relative + "/victim.txt"));
}

TEST_F(DriveT, DeleteMatchingNeverReachesIntoAnAncestorOfALongDirectory) {
  // "T:\" and 63 characters make 66, so the 67th character is the "\" after
  // the ancestor: its cut form names the ancestor, which holds a file of the
  // same name that the pattern does not match.
  std::string ancestor = Repeat('a', 63);
  std::string deep = ancestor + "/" + Repeat('b', 12);
  MakeFile(ancestor + "/files.bbs");
  MakeFile(deep + "/files.bbs");
  std::string dos = "T:\\" + ancestor + "\\" + Repeat('b', 12) + "\\FILES.BB?";
  ASSERT_EQ(DirectoryPart(dos).Str(), "T:\\" + ancestor + "\\");
  DeleteMatching(dos);
  EXPECT_TRUE(OnDisk(ancestor + "/files.bbs"));
  EXPECT_TRUE(OnDisk(deep + "/files.bbs"));
}

TEST_F(DriveT, DeleteMatchingSkipsAHostNameTooLongToJoin) {
  // 64 characters of directory and a 200-character name: the joined name,
  // cut at 255, would be that of the unmatched file "a" x 191.
  std::string directory = Repeat('d', 60);
  std::string longName = Repeat('a', 196) + ".txt";
  MakeFile(directory + "/" + longName);
  MakeFile(directory + "/" + Repeat('a', 191));
  MakeFile(directory + "/short.txt");
  DeleteMatching("T:\\" + directory + "\\*.TXT");
  EXPECT_TRUE(OnDisk(directory + "/" + Repeat('a', 191)));
  EXPECT_TRUE(OnDisk(directory + "/" + longName));
  EXPECT_FALSE(OnDisk(directory + "/short.txt"));
}

TEST_F(DriveT, DeleteMatchingWithForwardSlashesStaysInTheMatchedDirectory) {
  MakeFile("files.bbs");
  MakeFile("area/files.bbs");
  DeleteMatching("T:/AREA/FILES.BB?");
  EXPECT_FALSE(OnDisk("area/files.bbs"));
  EXPECT_TRUE(OnDisk("files.bbs"));
}

}  // namespace
