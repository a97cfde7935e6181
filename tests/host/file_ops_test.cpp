/*
 * Runs the DOS-style file operations (rename, delete, make and remove directory, wildcard search,
 * free space) on a real temporary tree mapped to drive Q:. Tests build host files, call an
 * operation with a DOS path, then compare the returned DOS error and what is left on disk. The
 * errors expected are 2 for a missing file, 3 for a missing path, 5 for access denied, 15 for an
 * unknown drive and 18 for a search without a match. Lookups may be answered from a directory
 * cache, so several tests look a name up before changing the directory, to prove that later
 * answers follow the change.
 */
#include "host/files/file_ops.h"
#include "host/names/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/files/record_file.h"
#include "host/names/dir_cache.h"
#include "host/names/dir_watch.h"
#include "host/names/dos_path.h"
#include "temp_tree.h"

namespace {

class FileOpsTest : public ::testing::Test {
 protected:
  TempTree Tree;
  // Must stay below Tree: members are initialized in order of declaration, and this one reads
  // Tree.Root.
  ScopedEnv Drive{"ZELK_DRIVE_Q", Tree.Root};

  // Z: serves as the unmapped drive in these tests, so a mapping inherited from the environment
  // has to go.
  void SetUp() override { unsetenv("ZELK_DRIVE_Z"); }

  bool Resolves(const std::string& dos) { return ResolveDosPath(CountedString(dos)).Exists; }
};

std::vector<std::string> Strings(const std::vector<CountedString>& names) {
  std::vector<std::string> strings;
  for (const CountedString& name : names) strings.push_back(name.Str());
  return strings;
}

TEST_F(FileOpsTest, RenameNeverReplacesAFile) {
  Tree.File("listing.fb", "listing");
  Tree.File("Listing.$B", "backup");
  // The first two targets spell an existing file in different cases, the third is the source
  // itself. No host file is called exactly "listing.$b", so a plain host rename would succeed
  // there; the refusal has to come from a comparison that ignores case.
  const std::string targets[] = {"Q:\\LISTING.$B", "Q:\\listing.$b", "Q:\\listing.fb"};
  for (const std::string& target : targets) {
    EXPECT_EQ(RenameDosFile("Q:\\LISTING.FB", CountedString(target)), 5) << target;
  }
  EXPECT_EQ(Tree.Content("listing.fb"), "listing");
  EXPECT_EQ(Tree.Content("Listing.$B"), "backup");
}

TEST_F(FileOpsTest, RenameMovesTheFileAndTheLookupsFollow) {
  Tree.File("listing.fb", "listing");
  EXPECT_TRUE(Resolves("Q:\\LISTING.FB"));  // the directory is cached now
  // Blanks before the dot don't count, so this finds "listing.fb". The new host name takes the
  // spelling of the target as given, hence upper case below.
  ASSERT_EQ(RenameDosFile("Q:\\LISTING    .FB", "Q:\\LISTING.$B"), 0);
  EXPECT_EQ(Tree.Names(), (std::vector<std::string>{"LISTING.$B"}));
  EXPECT_FALSE(Resolves("Q:\\LISTING.FB"));
  EXPECT_TRUE(Resolves("Q:\\listing.$b"));
  EXPECT_EQ(RenameDosFile("Q:\\GONE.FB", "Q:\\X.FB"), 2);
  // The source exists in this call and the next, so the errors come from the target: first an
  // unknown drive, then a missing directory.
  EXPECT_EQ(RenameDosFile("Q:\\LISTING.$B", "Z:\\X.FB"), 15);
  EXPECT_EQ(RenameDosFile("Q:\\LISTING.$B", "Q:\\NOPE\\X.FB"), 3);
}

TEST_F(FileOpsTest, DeleteRefusesReadOnlyFilesAndDirectories) {
  Tree.File("keep.bbs");
  // On the host, deleting depends on the rights of the directory and not on the file's own mode,
  // so a bare unlink would succeed. The 5 expected for KEEP.BBS therefore needs a look at the
  // file's mode first.
  chmod(Tree.Path("keep.bbs").c_str(), 0444);
  Tree.Dir("sub");
  Tree.File("files.bbs");
  EXPECT_TRUE(Resolves("Q:\\FILES.BBS"));
  const std::pair<std::string, int> cases[] = {
      {"Q:\\KEEP.BBS", 5}, {"Q:\\SUB", 5},        {"Q:\\MISSING", 2},
      {"Q:\\NOPE\\X", 3},  {"Z:\\FILES.BBS", 15}, {"Q:\\FILES.BBS", 0},
  };
  for (const auto& [name, error] : cases) {
    EXPECT_EQ(DeleteDosFile(CountedString(name)), error) << name;
  }
  EXPECT_EQ(Tree.Names(), (std::vector<std::string>{"keep.bbs", "sub"}));
  EXPECT_FALSE(Resolves("Q:\\FILES.BBS"));
  EXPECT_EQ(DeleteDosFile("Q:\\FILES.BBS"), 2);
}

TEST_F(FileOpsTest, MakeAndRemoveDirectories) {
  ASSERT_EQ(MakeDosDirectory("Q:\\$$ZELK$$.TMP"), 0);
  EXPECT_EQ(MakeDosDirectory("Q:\\$$zelk$$.tmp"), 5);
  // Written straight to the host, without the operations under test, so the lookup has to notice a
  // file it was not told about.
  Tree.File("$$ZELK$$.TMP/file_id.diz");
  EXPECT_TRUE(Resolves("Q:\\$$ZELK$$.TMP\\FILE_ID.DIZ"));
  EXPECT_EQ(RemoveDosDirectory("Q:\\$$ZELK$$.TMP"), 5);  // not empty
  ASSERT_EQ(DeleteDosFile("Q:\\$$ZELK$$.TMP\\FILE_ID.DIZ"), 0);
  EXPECT_EQ(RemoveDosDirectory("Q:\\$$ZELK$$.TMP"), 0);
  EXPECT_EQ(Tree.Names(), std::vector<std::string>{});
  // A missing directory gives 3 even as the last part of the path, whereas deleting a missing file
  // gives 2.
  EXPECT_EQ(RemoveDosDirectory("Q:\\$$ZELK$$.TMP"), 3);
  EXPECT_EQ(ResolveDosPath("Q:\\$$ZELK$$.TMP\\FILE_ID.DIZ").Error, 3);
  EXPECT_EQ(MakeDosDirectory("Q:\\NOPE\\SUB"), 3);
}

TEST_F(FileOpsTest, FindFilesListsOrdinaryFilesInByteOrder) {
  for (const char* name : {"b.zip", "a.zip", "A.ZIP", ".hidden.zip", "notes.txt", "c.zip.bak"}) {
    Tree.File(name);
  }
  Tree.Dir("dir.zip");
  // A link counts as what it leads to: the one to a file is listed, the ones to nothing and to a
  // directory are not.
  symlink("b.zip", Tree.Path("link.zip").c_str());
  symlink("nowhere", Tree.Path("dead.zip").c_str());
  symlink("dir.zip", Tree.Path("dirlink.zip").c_str());
  struct Case {
    std::string Pattern;
    int Error;
    std::vector<std::string> Names;
  };
  // A "?" stands for one character, or for none at the end of a part: "NOTES?.TXT" finds
  // notes.txt, but "NOTES.T?" does not, as it allows at most two characters of extension. "*.*"
  // skips names that begin with a dot. In byte order upper case sorts first, so A.ZIP precedes
  // a.zip.
  const Case cases[] = {
      {"Q:\\*.ZIP", 0, {"A.ZIP", "a.zip", "b.zip", "link.zip"}},
      {"Q:\\A.ZIP", 0, {"A.ZIP", "a.zip"}},
      {"Q:\\a       .zip", 0, {"A.ZIP", "a.zip"}},
      {"Q:\\?.ZIP", 0, {"A.ZIP", "a.zip", "b.zip"}},
      {"Q:\\NOTES.TX?", 0, {"notes.txt"}},
      {"Q:\\NOTES?.TXT", 0, {"notes.txt"}},
      {"Q:\\N?TES.TXT", 0, {"notes.txt"}},
      {"Q:\\NOTES.T?", 18, {}},
      {"Q:\\C.ZIP.BA?", 0, {"c.zip.bak"}},
      {"Q:\\?", 18, {}},
      {"Q:\\*.*", 0, {"A.ZIP", "a.zip", "b.zip", "c.zip.bak", "link.zip", "notes.txt"}},
      {"Q:\\DIR.ZIP", 18, {}},
      {"Q:\\.HIDDEN.ZIP", 18, {}},
      {"Q:\\DEAD.ZIP", 18, {}},
      {"Q:\\*.ARJ", 18, {}},
      {"Q:\\", 18, {}},
      {"Q:\\NOPE\\*.*", 3, {}},
      {"Q:\\NOTES.TXT\\*.*", 3, {}},
      {"Z:\\*.*", 15, {}},
  };
  for (const Case& c : cases) {
    // The leftover entry proves that the search empties the list itself, also when it returns an
    // error.
    std::vector<CountedString> names = {"stale"};
    EXPECT_EQ(FindFiles(CountedString(c.Pattern), names), c.Error) << c.Pattern;
    EXPECT_EQ(Strings(names), c.Names) << c.Pattern;
  }
}

// A name that ends in a dot is the name without extension, in the search
// as in the open, so that what the existence test finds the open reaches
// (and a host name that ends in a dot, which no DOS name can spell, is
// reached by neither).
TEST_F(FileOpsTest, ATrailingDotNamesTheFileWithoutExtension) {
  Tree.File("b", "bytes");
  Tree.File("D.", "host name with a dot");
  // The second value is the host name to be found, empty where neither the search nor the lookup
  // may find one. Both "D" and "D." ask for a file named D, which the host's "D." is not.
  const std::pair<std::string, std::string> cases[] = {
      {"Q:\\B.", "b"}, {"Q:\\B       .", "b"}, {"Q:\\b", "b"}, {"Q:\\B    ", "b"}, {"Q:\\D", ""}, {"Q:\\D.", ""},
  };
  for (const auto& [dos, host] : cases) {
    std::vector<CountedString> names;
    FindFiles(CountedString(dos), names);
    HostPathResult resolved = ResolveDosPath(CountedString(dos));
    EXPECT_EQ(Strings(names), host.empty() ? std::vector<std::string>{} : std::vector<std::string>{host}) << dos;
    EXPECT_EQ(resolved.Exists, !host.empty()) << dos;
    if (!host.empty()) {
      EXPECT_EQ(resolved.Path, Tree.Path(host)) << dos;
    }
  }
}

// What a permission refuses is access denied (5), never a missing path
// (3) or file (2): the operations run as an ordinary user in a forked
// child, on directories it may not write or not enter.
TEST_F(FileOpsTest, APermissionIsAccessDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  // Lets the other user pass through the root of the tree, so that the refusals come from the
  // directories below it.
  chmod(Tree.Root.c_str(), 0755);
  Tree.Dir("ro");
  Tree.File("ro/file", "x");
  Tree.Dir("closed");
  Tree.File("closed/file", "x");
  chmod(Tree.Path("closed").c_str(), 0700);
  struct Case {
    const char* What;
    // A plain function pointer is enough because the lambdas capture nothing; each returns its DOS
    // error.
    int (*Operation)();
  };
  static const Case cases[] = {
      {"make a directory", [] { return MakeDosDirectory("Q:\\RO\\NEW"); }},
      {"delete a file", [] { return DeleteDosFile("Q:\\RO\\FILE"); }},
      {"rename a file", [] { return RenameDosFile("Q:\\RO\\FILE", "Q:\\RO\\OTHER"); }},
      {"create a file",
       [] {
         RecordFile file;
         return CreateRecordFile(file, "Q:\\RO\\NEW", 1);
       }},
      {"open a file in a closed directory",
       [] {
         RecordFile file;
         return OpenRecordFileForReading(file, "Q:\\CLOSED\\FILE", 1);
       }},
      {"search a closed directory",
       [] {
         std::vector<CountedString> names;
         return FindFiles("Q:\\CLOSED\\*.*", names);
       }},
  };
  for (const Case& c : cases) {
    pid_t child = fork();
    if (child == 0) {
      // The group has to change first: once the user is no longer root, the process may not change
      // its group.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      // The child inherits what the parent cached as root; dropping it makes the operation read
      // the directories with the child's own rights.
      ForgetDirectoryCache();
      _exit(c.Operation());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The DOS error travels as the exit status. A failed change of user gives 99 and a child ended
    // by a signal gives -1, so neither passes for 5.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 5) << c.What;
  }
}

// With change notices, and with the directory time stamps alone.
TEST_F(FileOpsTest, FindFilesSeesFilesThatOthersCreate) {
  for (bool notices : {true, false}) {
    SCOPED_TRACE(notices ? "notices" : "time stamps");
    NoDirectoryNoticesForTests = !notices;
    ForgetDirectoryCache();
    // Each round has its own directory, so the second doesn't start with files or cached entries
    // of the first.
    std::string area = notices ? "area1" : "area2";
    std::string dos = "Q:\\" + area + "\\FILES.BB?";
    Tree.Dir(area);
    Tree.File(area + "/file0001.zip");
    usleep(100000);  // the directory's time stamps settle, as in a real area
    std::vector<CountedString> names;
    // This search finds nothing but reads the directory, so the next one has an outdated picture
    // to correct. The wildcard keeps it from being settled by checking a single name.
    EXPECT_EQ(FindFiles(dos, names), 18);
    Tree.File(area + "/files.bbs");
    EXPECT_EQ(FindFiles(dos, names), 0);
    EXPECT_EQ(Strings(names), std::vector<std::string>{"files.bbs"});
    Tree.File(area + "/files.bb1");  // a search that already finds something still sees newcomers
    EXPECT_EQ(FindFiles(dos, names), 0);
    EXPECT_EQ(Strings(names), (std::vector<std::string>{"files.bb1", "files.bbs"}));
  }
  // The switch is global and would otherwise carry over into later tests in the same process.
  NoDirectoryNoticesForTests = false;
  ForgetDirectoryCache();
}

TEST_F(FileOpsTest, FindFilesMissesFilesThatOthersDelete) {
  Tree.Dir("area");
  Tree.File("area/gone.zip");
  Tree.File("area/stays.zip");
  std::vector<CountedString> names;
  ASSERT_EQ(FindFiles("Q:\\AREA\\GONE.ZIP", names), 0);
  // Deletes through the host directly, so no operation under test gets a chance to update the
  // cache.
  ASSERT_EQ(unlink((Tree.Root + "/area/gone.zip").c_str()), 0);
  // The directory was read before the delete; a plain name is still checked.
  EXPECT_EQ(FindFiles("Q:\\AREA\\GONE.ZIP", names), 18);
  EXPECT_FALSE(Resolves("Q:\\AREA\\GONE.ZIP"));
  EXPECT_EQ(FindFiles("Q:\\AREA\\STAYS.ZIP", names), 0);
}

TEST_F(FileOpsTest, DiskFreeIsCappedAndMinusOneForUnknownDrives) {
  struct statvfs fs;
  ASSERT_EQ(statvfs(Tree.Root.c_str(), &fs), 0);
  // The product is formed in 128 bits because block count times block size could overflow 64. The
  // result is capped at the largest signed 32-bit number: 1,000,000 blocks of 4096 bytes give
  // 4,096,000,000 and are reported as 2147483647, while 100,000 blocks give 409,600,000 unchanged.
  unsigned __int128 bytes = (unsigned __int128)fs.f_bavail * fs.f_frsize;
  int64_t expected = bytes > 2147483647 ? 2147483647 : int64_t(bytes);
  // Drives count from A: as 1, which makes Q: 17, P: 16 and Z: 26.
  EXPECT_EQ(DiskFree(17), expected);  // Q:
  // /dev/full is a device, so no path below it can exist: P: is mapped, but its free space can't
  // be read.
  ScopedEnv dev("ZELK_DRIVE_P", "/dev/full/not-a-directory");
  const uint8_t unknown[] = {26, 16, 27, 255};  // Z: unmapped, P: broken, beyond Z
  for (uint8_t drive : unknown) EXPECT_EQ(DiskFree(drive), -1) << int(drive);
  // Drive 0 is the current drive in DOS numbering; its free space isn't known here, so the test
  // only rules out the -1 of an unknown drive.
  EXPECT_GE(DiskFree(0), 0);
}

}  // namespace
