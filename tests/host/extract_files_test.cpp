// What counts as extracted, and what emptying the extraction directory
// removes: never anything a link points to, never anything below it.
#include "host/files/extract_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/names/dos_path.h"
#include "runerror/record_io.h"
#include "temp_tree.h"

namespace {

// The links in these tests lead to "outside", a sibling of the extraction directory "x", so a
// removal that followed one would show as a missing or changed "secret".
struct ExtractTree {
  TempTree Tree;
  std::string Directory;
  ExtractTree() {
    Directory = Tree.Path("x");
    Tree.Dir("x");
    Tree.Dir("outside");
    Tree.File("outside/secret", "Secret");
  }
};

}  // namespace

TEST(ExtractFiles, OnlyARegularFileCountsAsExtracted) {
  ExtractTree t;
  t.Tree.File("x/file_id.diz", "Lower case");
  // The odd entries get the exact upper-case names asked for below, so a false answer comes from
  // what the entry is and not from a letter-case mismatch.
  ASSERT_EQ(symlink(t.Tree.Path("outside/secret").c_str(), t.Tree.Path("x/DESC.SDI").c_str()), 0);
  ASSERT_EQ(mkfifo(t.Tree.Path("x/PIPE.DIZ").c_str(), 0644), 0);
  t.Tree.Dir("x/DIR.DIZ");
  ASSERT_EQ(symlink(t.Tree.Path("outside").c_str(), t.Tree.Path("x/LINK.DIZ").c_str()), 0);
  EXPECT_TRUE(ExtractedFileThere(t.Directory, "FILE_ID.DIZ"));
  EXPECT_FALSE(ExtractedFileThere(t.Directory, "DESC.SDI"));  // a link to a file
  EXPECT_FALSE(ExtractedFileThere(t.Directory, "PIPE.DIZ"));  // would block a reader
  EXPECT_FALSE(ExtractedFileThere(t.Directory, "DIR.DIZ"));
  EXPECT_FALSE(ExtractedFileThere(t.Directory, "LINK.DIZ"));
  EXPECT_FALSE(ExtractedFileThere(t.Directory, "NONE.DIZ"));
  EXPECT_FALSE(ExtractedFileThere(t.Tree.Path("gone"), "FILE_ID.DIZ"));
  InputFile file;
  ASSERT_EQ(OpenExtractedFile(file, t.Directory, "FILE_ID.DIZ"), 0);
  char buffer[32];
  // "Lower case" is 10 bytes and the buffer holds 32, so the read ends at the end of the file and
  // proves that the whole of it was reached.
  EXPECT_EQ(ReadInputBytes(file, buffer, sizeof buffer), 10u);
  CloseInputFile(file);
  // The open refuses a link with error 2, just as if the file were missing, so it agrees with the
  // existence test above.
  EXPECT_EQ(OpenExtractedFile(file, t.Directory, "DESC.SDI"), 2);
}

TEST(ExtractFiles, TheExactNameWinsOverAnotherLetterCase) {
  ExtractTree t;
  t.Tree.File("x/FILE_ID.DIZ", "Upper");
  t.Tree.File("x/file_id.diz", "Lower");
  InputFile file;
  ASSERT_EQ(OpenExtractedFile(file, t.Directory, "FILE_ID.DIZ"), 0);
  char buffer[8];
  // The string takes its length from the returned count, 5 of the 8 bytes, because the read leaves
  // no terminating zero to rely on.
  EXPECT_EQ(std::string(buffer, ReadInputBytes(file, buffer, sizeof buffer)), "Upper");
  CloseInputFile(file);
}

TEST(ExtractFiles, EmptyingRemovesEverythingAndLinksAsLinks) {
  ExtractTree t;
  t.Tree.File("x/FILE_ID.DIZ", "x");
  t.Tree.File("x/.hidden", "x");
  t.Tree.File("x/READONLY", "x");
  chmod(t.Tree.Path("x/READONLY").c_str(), 0444);
  ASSERT_EQ(mkfifo(t.Tree.Path("x/PIPE").c_str(), 0644), 0);
  t.Tree.Dir("x/sub");
  t.Tree.File("x/sub/inner", "x");
  ASSERT_EQ(symlink(t.Tree.Path("outside").c_str(), t.Tree.Path("x/sub/out").c_str()), 0);
  // A directory of a member's name that its archiver left without write
  // or search rights.
  t.Tree.Dir("x/DESC.SDI");
  t.Tree.File("x/DESC.SDI/deep", "x");
  // Has to follow the creation of "deep": an ordinary user can't add a file to a directory of mode
  // 0. For such a user the emptying must first give itself rights on the directory, while root
  // passes regardless of the mode.
  chmod(t.Tree.Path("x/DESC.SDI").c_str(), 0);
  ASSERT_EQ(symlink(t.Tree.Path("outside/secret").c_str(), t.Tree.Path("x/to_file").c_str()), 0);
  ASSERT_EQ(symlink(t.Tree.Path("outside").c_str(), t.Tree.Path("x/to_dir").c_str()), 0);
  ASSERT_EQ(symlink("../outside/secret", t.Tree.Path("x/relative").c_str()), 0);
  // A dangling link has no target to examine, so it is found and removed only if the link itself
  // is looked at.
  ASSERT_EQ(symlink("nowhere", t.Tree.Path("x/dangling").c_str()), 0);
  CountedString failedName;
  // The second round, with a trailing slash, meets a directory that is already empty and still
  // expects 0.
  for (const std::string& directory : {t.Directory, t.Directory + "/"}) {
    EXPECT_EQ(DeleteExtractedFiles(directory, failedName), 0);
    EXPECT_EQ(t.Tree.Names("x"), std::vector<std::string>{});
  }
  EXPECT_EQ(t.Tree.Content("outside/secret"), "Secret");
  EXPECT_EQ(t.Tree.Names("outside"), (std::vector<std::string>{"secret"}));
  EXPECT_EQ(DeleteExtractedFiles(t.Tree.Path("gone"), failedName), 0);
}

TEST(ExtractFiles, ALinkInTheDirectorysPlaceIsNotEmptied) {
  ExtractTree t;
  ASSERT_EQ(symlink(t.Tree.Path("outside").c_str(), t.Tree.Path("y").c_str()), 0);
  CountedString failedName;
  EXPECT_EQ(DeleteExtractedFiles(t.Tree.Path("y"), failedName), 0);
  // The slash matters: the system resolves "y/" to the directory behind the link, so a check of
  // the path as given would no longer see a link.
  EXPECT_EQ(DeleteExtractedFiles(t.Tree.Path("y/"), failedName), 0);
  EXPECT_EQ(t.Tree.Content("outside/secret"), "Secret");
  EXPECT_FALSE(ExtractedFileThere(t.Tree.Path("y"), "secret"));
}
