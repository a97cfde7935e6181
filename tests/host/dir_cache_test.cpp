#include "host/names/dir_cache.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/files/file_ops.h"
#include "host/files/matching_files.h"
#include "host/names/dir_watch.h"
#include "host/names/dos_path.h"
#include "runerror/record_io.h"
#include "temp_tree.h"

namespace {

// Every case runs twice: with the change notices of a local file system,
// and with the directory time stamps alone, as on a network file system.
class DirCacheTest : public ::testing::TestWithParam<bool> {
 protected:
  TempTree Tree;

  void SetUp() override {
    NoDirectoryNoticesForTests = !GetParam();
    ForgetDirectoryCache();
  }
  void TearDown() override {
    NoDirectoryNoticesForTests = false;
    ForgetDirectoryCache();
  }
  bool Notices() const { return GetParam(); }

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

TEST_P(DirCacheTest, FilesTheProgramCreatesTakeTheirPlaceInByteOrder) {
  Tree.File("file.zip");
  EXPECT_EQ(Lookup("", "FILE.ZIP"), "file.zip");  // reads the directory
  Create("FILE.ZIP");
  Create("File.zip");
  const std::pair<std::string, std::string> cases[] = {
      {"fILE.ZIP", "FILE.ZIP"},
      {"File.zip", "File.zip"},
      {"file.zip", "file.zip"},
  };
  for (const auto& [component, found] : cases) EXPECT_EQ(Lookup("", component), found) << component;
  EXPECT_EQ(Named("FILE.ZIP"), (std::vector<std::string>{"FILE.ZIP", "File.zip", "file.zip"}));
}

TEST_P(DirCacheTest, FilesTheProgramDeletesAreGoneFromTheirChain) {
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

TEST_P(DirCacheTest, KnowsFilesFromDirectoriesAndHiddenNames) {
  Tree.Dir("sub.zip");
  Tree.File(".hidden");
  Tree.File("real.zip");
  symlink("real.zip", Tree.Path("link.zip").c_str());
  symlink("sub.zip", Tree.Path("dirlink").c_str());
  DirMatch match;
  const std::pair<std::string, EntryKind> kinds[] = {
      {"SUB.ZIP", EntryKind::Directory},
      {"LINK.ZIP", EntryKind::File},
      {"DIRLINK", EntryKind::Directory},
      {"REAL.ZIP", EntryKind::File},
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

TEST_P(DirCacheTest, StaysRightBeyondItsBounds) {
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

TEST_P(DirCacheTest, ADirectoryThatIsRemovedIsForgotten) {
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

// A directory well past the 16,384 entries that used to be the limit.
TEST_P(DirCacheTest, ALargeDirectoryIsReadOnceAndSeesEveryChange) {
  constexpr int Files = 20500;
  ScopedEnv drive("ZELK_DRIVE_Q", Tree.Root);
  Tree.Dir("big");
  for (int k = 1; k <= Files; ++k) Tree.File("big/f" + std::to_string(k) + ".zip");
  // Changes in the last clock ticks before a read make the time stamps
  // untrustworthy; let them settle, as they have in a real area.
  if (!Notices()) usleep(100000);
  auto dos = [](const std::string& name) { return CountedString("Q:\\BIG\\" + name); };
  for (int k = 1; k <= Files; ++k) {
    std::string name = "F" + std::to_string(k) + "    .ZIP";
    HostPathResult host = ResolveDosPath(dos(name));
    ASSERT_TRUE(host.Exists) << name;
    ASSERT_EQ(host.Path, Tree.Path("big/f" + std::to_string(k) + ".zip"));
  }
  EXPECT_EQ(DirectoryCacheState().Reads, 2u);  // the drive's directory and big/

  // The program's own create, rename and delete.
  RecordFile file;
  ASSERT_EQ(CreateRecordFile(file, dos("NEW.TMP"), 1), 0);
  CloseRecordFile(file);
  ASSERT_EQ(RenameDosFile(dos("NEW.TMP"), dos("NEW2.TMP")), 0);
  ASSERT_EQ(DeleteDosFile(dos("F1.ZIP")), 0);
  EXPECT_TRUE(FileExists(dos("NEW2.TMP")));
  EXPECT_FALSE(FileExists(dos("NEW.TMP")));
  EXPECT_FALSE(FileExists(dos("F1.ZIP")));
  EXPECT_EQ(Tree.Exists("big/NEW2.TMP"), true);
  // They cost no read: with notices, nor with time stamps, as the stamps
  // were still the known ones right before each change.
  EXPECT_EQ(DirectoryCacheState().Reads, 2u);

  // Another program renames two files in letter case only, deletes one and
  // adds one.
  ASSERT_EQ(rename(Tree.Path("big/f7.zip").c_str(), Tree.Path("big/F7.ZIP").c_str()), 0);
  ASSERT_EQ(rename(Tree.Path("big/f9.zip").c_str(), Tree.Path("big/F9.zip").c_str()), 0);
  ASSERT_EQ(unlink(Tree.Path("big/f8.zip").c_str()), 0);
  Tree.File("big/added.zip");
  ASSERT_EQ(OpenRecordFile(file, dos("F7.ZIP"), 1), 0);
  EXPECT_EQ(file.HostPath, Tree.Path("big/F7.ZIP"));
  CloseRecordFile(file);
  EXPECT_TRUE(FileExists(dos("F9.ZIP")));
  EXPECT_FALSE(FileExists(dos("F8.ZIP")));
  EXPECT_EQ(OpenRecordFile(file, dos("F8.ZIP"), 1), 2);
  EXPECT_TRUE(FileExists(dos("ADDED.ZIP")));
  ASSERT_EQ(OpenRecordFile(file, dos("ADDED.ZIP"), 1), 0);
  CloseRecordFile(file);
  // Another program's changes move the stamps: without notices the
  // directory is read again for them.
  if (Notices()) {
    EXPECT_EQ(DirectoryCacheState().Reads, 2u);
  } else {
    EXPECT_GT(DirectoryCacheState().Reads, 2u);
  }
}

// Opening the files of a listing one after the other reads the queue of
// notices about once per window, not once per file, and still no change
// another program made before an open is missed by it.
TEST_P(DirCacheTest, OpensOfManyFilesReadTheNoticesSeldomAndMissNoChange) {
  constexpr int Files = 3000;
  ScopedEnv drive("ZELK_DRIVE_Q", Tree.Root);
  for (int k = 1; k <= Files; ++k) Tree.File("f" + std::to_string(k) + ".zip");
  if (!Notices()) usleep(100000);  // let the stamps settle
  auto dos = [](const std::string& name) { return CountedString("Q:\\" + name); };
  RecordFile file;
  ASSERT_EQ(OpenRecordFile(file, dos("F1.ZIP"), 1), 0);
  CloseRecordFile(file);
  size_t readsBefore = DirectoryCacheState().NoticeReads;
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int k = 1; k <= Files; ++k) {
    ASSERT_EQ(OpenRecordFile(file, dos("F" + std::to_string(k) + ".ZIP"), 1), 0) << k;
    CloseRecordFile(file);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double millis = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
  // At most one read per 2 ms window, and one to start.
  EXPECT_LE(double(DirectoryCacheState().NoticeReads - readsBefore), millis / 2 + 1) << millis << " ms";

  // Another program renames one in letter case, deletes one, adds one and
  // adds a preferred spelling of another, right after the last read.
  ASSERT_EQ(rename(Tree.Path("f7.zip").c_str(), Tree.Path("F7.ZIP").c_str()), 0);
  ASSERT_EQ(unlink(Tree.Path("f8.zip").c_str()), 0);
  Tree.File("added.zip");
  Tree.File("F9.ZIP");
  ASSERT_EQ(OpenRecordFile(file, dos("F7.ZIP"), 1), 0);
  EXPECT_EQ(file.HostPath, Tree.Path("F7.ZIP"));
  CloseRecordFile(file);
  EXPECT_EQ(OpenRecordFile(file, dos("F8.ZIP"), 1), 2);
  ASSERT_EQ(OpenRecordFile(file, dos("ADDED.ZIP"), 1), 0);
  EXPECT_EQ(file.HostPath, Tree.Path("added.zip"));
  CloseRecordFile(file);
  if (!Notices()) return;  // without notices a found name is not looked at again
  usleep(5000);            // the window has passed: the preferred spelling is seen
  ASSERT_EQ(OpenRecordFile(file, dos("F9.ZIP"), 1), 0);
  EXPECT_EQ(file.HostPath, Tree.Path("F9.ZIP"));
  CloseRecordFile(file);
}

INSTANTIATE_TEST_SUITE_P(Modes, DirCacheTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Notices" : "TimeStamps"; });

class DirCacheBoundsTest : public ::testing::Test {
 protected:
  TempTree Tree;

  void MakeFiles(const std::string& dir, int count) {
    Tree.Dir(dir);
    for (int k = 0; k < count; ++k) Tree.File(dir + "/f" + std::to_string(k) + ".zip");
  }
  std::string Lookup(const std::string& directory, const std::string& component) {
    DirMatch match;
    EXPECT_EQ(CachedLookup(Tree.Path(directory), component, match), 0);
    return match.Found ? match.Name : "<none>";
  }
};

// A directory with more entries than the cache keeps in all is not dropped
// while it is in use, however many other directories come and go.
TEST_F(DirCacheBoundsTest, ADirectoryBeyondTheEntryBoundStaysWhileInUse) {
  constexpr int BigFiles = 66000;  // more than the 65,536 entries kept in all
  constexpr int Small = 70;        // more than the 64 directories kept
  MakeFiles("big", BigFiles);
  for (int d = 0; d < Small; ++d) MakeFiles("s" + std::to_string(d), 3);
  for (int round = 0; round < 2; ++round) {
    for (int d = 0; d < Small; ++d) {
      std::string k = std::to_string((d * 997 + round) % BigFiles);
      ASSERT_EQ(Lookup("big/", "F" + k + ".ZIP"), "f" + k + ".zip");
      ASSERT_EQ(Lookup("s" + std::to_string(d) + "/", "F2.ZIP"), "f2.zip");
    }
  }
  // big/ once; each small one twice, as they were dropped to stay in bounds
  EXPECT_EQ(DirectoryCacheState().Reads, size_t(1 + 2 * Small));
  EXPECT_LE(DirectoryCacheState().Directories, 64u);
}

// The system queues a limited number of notices; when more changes come
// before the next lookup, the directory is read again.
TEST_F(DirCacheBoundsTest, NoticesLostInAFloodAreMadeUpByAReRead) {
  int limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  if (limit <= 0 || limit > 100000) GTEST_SKIP() << "queue limit " << limit;
  MakeFiles("d", 2);
  EXPECT_EQ(Lookup("d/", "F1.ZIP"), "f1.zip");
  if (DirectoryCacheState().Watched == 0) GTEST_SKIP() << "no change notices here";
  for (int k = 0; k < limit + 100; ++k) Tree.File("d/g" + std::to_string(k) + ".zip");
  unlink(Tree.Path("d/f1.zip").c_str());
  EXPECT_EQ(Lookup("d/", "G" + std::to_string(limit + 50) + ".ZIP"), "g" + std::to_string(limit + 50) + ".zip");
  EXPECT_EQ(Lookup("d/", "F1.ZIP"), "<none>");
  EXPECT_EQ(DirectoryCacheState().Reads, 2u);
}

}  // namespace
