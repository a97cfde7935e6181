#include "host/dir_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dos_path.h"
#include "temp_tree.h"

namespace {

class DirCacheTest : public ::testing::Test {
 protected:
  TempTree Tree;

  std::string Lookup(const std::string& directory, const std::string& component) {
    DirMatch match;
    EXPECT_EQ(CachedLookup(Tree.Path(directory), component, match), 0);
    return match.Found ? match.Name : "<none>";
  }

  std::vector<std::string> Named(const std::string& upper) {
    std::vector<std::string> names;
    EXPECT_EQ(CachedFilesNamed(Tree.Root, {upper}, names), 0);
    return names;
  }

  // A file made behind the cache's back, then announced as the program does.
  void Create(const std::string& name) {
    Tree.File(name);
    NoteFileCreated(Tree.Path(name));
  }
  void Delete(const std::string& name) {
    unlink(Tree.Path(name).c_str());
    NoteFileDeleted(Tree.Path(name));
  }
};

TEST_F(DirCacheTest, FilesTheProgramCreatesTakeTheirPlaceInByteOrder) {
  Tree.File("file.zip");
  EXPECT_EQ(Lookup("", "FILE.ZIP"), "file.zip");  // reads the directory
  Create("FILE.ZIP");
  Create("File.zip");
  const std::pair<std::string, std::string> cases[] = {
      {"fILE.ZIP", "FILE.ZIP"}, {"File.zip", "File.zip"}, {"file.zip", "file.zip"},
  };
  for (const auto& [component, found] : cases) EXPECT_EQ(Lookup("", component), found) << component;
  EXPECT_EQ(Named("FILE.ZIP"), (std::vector<std::string>{"FILE.ZIP", "File.zip", "file.zip"}));
}

TEST_F(DirCacheTest, FilesTheProgramDeletesAreGoneFromTheirChain) {
  for (const char* name : {"A.TXT", "a.TXT", "a.txt"}) Tree.File(name);
  EXPECT_EQ(Named("A.TXT"), (std::vector<std::string>{"A.TXT", "a.TXT", "a.txt"}));
  Delete("a.TXT");
  EXPECT_EQ(Named("A.TXT"), (std::vector<std::string>{"A.TXT", "a.txt"}));
  Delete("A.TXT");
  EXPECT_EQ(Lookup("", "A.TXT"), "a.txt");
  Delete("a.txt");
  EXPECT_EQ(Lookup("", "A.TXT"), "<none>");
  Create("a.Txt");
  EXPECT_EQ(Lookup("", "A.TXT"), "a.Txt");
}

TEST_F(DirCacheTest, KnowsFilesFromDirectoriesAndHiddenNames) {
  Tree.Dir("sub.zip");
  Tree.File(".hidden");
  Tree.File("real.zip");
  symlink("real.zip", Tree.Path("link.zip").c_str());
  symlink("sub.zip", Tree.Path("dirlink").c_str());
  DirMatch match;
  const std::pair<std::string, EntryKind> kinds[] = {
      {"SUB.ZIP", EntryKind::Directory}, {"LINK.ZIP", EntryKind::File},
      {"DIRLINK", EntryKind::Directory}, {"REAL.ZIP", EntryKind::File},
  };
  for (const auto& [name, kind] : kinds) {
    ASSERT_EQ(CachedLookup(Tree.Root, name, match), 0);
    EXPECT_TRUE(match.Found) << name;
    EXPECT_EQ(match.Kind, kind) << name;
  }
  std::vector<std::string> files;
  ASSERT_EQ(CachedFiles(Tree.Root, files), 0);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"link.zip", "real.zip"}));
}

TEST_F(DirCacheTest, StaysRightBeyondItsBounds) {
  // more directories, and more entries, than the cache keeps
  const int directories = 20;
  for (int d = 0; d < directories; ++d) {
    std::string dir = "d" + std::to_string(d);
    Tree.Dir(dir);
    for (int f = 0; f < (d % 4 == 0 ? 3000 : 2); ++f) Tree.File(dir + "/f" + std::to_string(f) + ".zip");
  }
  for (int round = 0; round < 2; ++round) {
    for (int d = 0; d < directories; ++d) {
      std::string dir = "d" + std::to_string(d) + "/";
      EXPECT_EQ(Lookup(dir, "F1.ZIP"), "f1.zip") << dir;
      EXPECT_EQ(Lookup(dir, "F9999.ZIP"), "<none>") << dir;
    }
  }
  DirMatch match;
  EXPECT_EQ(CachedLookup(Tree.Path("missing/"), "X", match), ENOENT);
  EXPECT_EQ(CachedLookup(Tree.Path("d1/f0.zip/"), "X", match), ENOTDIR);
}

TEST_F(DirCacheTest, ADirectoryThatIsRemovedIsForgotten) {
  Tree.Dir("tmp");
  Tree.File("tmp/file_id.diz");
  EXPECT_EQ(Lookup("tmp/", "FILE_ID.DIZ"), "file_id.diz");
  unlink(Tree.Path("tmp/file_id.diz").c_str());
  rmdir(Tree.Path("tmp").c_str());
  DirMatch match;
  EXPECT_EQ(CachedLookup(Tree.Path("tmp/"), "OTHER", match), ENOENT);
  Tree.Dir("tmp");
  Tree.File("tmp/desc.sdi");
  EXPECT_EQ(Lookup("tmp/", "FILE_ID.DIZ"), "<none>");
  EXPECT_EQ(Lookup("tmp/", "DESC.SDI"), "desc.sdi");
}

}  // namespace
