/*
 * Checks how DOS paths turn into host paths: filler blanks go, the drive letter picks a directory
 * from the environment, and each component is matched against the names on disk with ASCII case
 * folded. Most tests build a scratch tree, point drive Q at it and compare the host path, the
 * existence flag and the DOS error number. The lookups go through the directory cache, which keeps
 * its state between calls, so several tests change the tree or the environment between two lookups
 * to prove that no stale answer comes back.
 */
#include "host/names/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/names/dir_cache.h"
#include "temp_tree.h"

namespace {

TEST(DropFillerBlanks, DropsTheBlanksThatFillOutNameAndExtension) {
  // The extension starts at the first dot, and blanks go only at the end of each of the two parts.
  // In "DOC .TAR .GZ " the blank after DOC and the last one go, while the one before .GZ lies
  // inside the extension. Names made of dots alone are kept whole.
  const std::pair<std::string, std::string> cases[] = {
      {"FILE    .ZIP", "FILE.ZIP"},
      {"A       .B  ", "A.B"},
      {"README  ", "README"},
      {"MY FILE.TXT", "MY FILE.TXT"},    // blanks inside a part stay
      {" LEAD.TXT", " LEAD.TXT"},        // so do leading ones
      {"DOC .TAR .GZ ", "DOC.TAR .GZ"},  // the extension runs to the end
      {"FILE.", "FILE"},                 // no extension: the dot goes too
      {"B       .", "B"},
      {"...", "..."},
      {"    ", ""},
      {"..", ".."},
      {"", ""},
  };
  for (const auto& [component, expected] : cases) {
    EXPECT_EQ(DropFillerBlanks(component), expected) << '"' << component << '"';
  }
}

// One table for both lookups of a component among a directory's names:
// MatchComponent for the members of an extracted archive, and the
// directory cache's for every path the program resolves.
TEST(ComponentLookup, PrefersTheExactNameThenTheFirstInByteOrder) {
  struct Case {
    std::string Directory;  // of the tree, ending in '/'
    std::string Component;
    std::string Expected;  // the name picked, or "" for none
  };
  // Bytes 0x84 and 0x8E are a and A with diaeresis in code page 437.
  const std::vector<std::pair<std::string, std::vector<std::string>>> directories = {
      {"four/", {"FILE.ZIP", "File.zip", "file.zip", "other"}},
      {"empty/", {}},
      {"accent/",
       {"\x84"
        "x"}},
  };
  const Case cases[] = {
      {"four/", "file.zip", "file.zip"},  // exact wins over an earlier case-insensitive match
      {"four/", "File.zip", "File.zip"},
      {"four/", "fILE.ZIP", "FILE.ZIP"},  // no exact match: the first in byte order
      {"four/", "OTHER", "other"},
      {"four/", "missing", ""},
      {"four/", "file.zi", ""},
      {"four/", "", ""},
      {"empty/", "x", ""},
      {"accent/",
       "\x8E"
       "X",
       ""},  // only ASCII letters fold
  };
  TempTree tree;
  for (const auto& [directory, names] : directories) {
    tree.Dir(directory);
    for (const std::string& name : names) tree.File(directory + name);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Directory + c.Component);
    std::vector<std::string> names;
    for (const auto& [directory, inIt] : directories) {
      if (directory == c.Directory) names = inIt;
    }
    // A negative index means no match. The table lists the names in byte order, so "fILE.ZIP"
    // gives index 0, while "file.zip" must pass over that match and give index 2.
    int index = MatchComponent(names, c.Component);
    EXPECT_EQ(index < 0 ? "" : names[size_t(index)], c.Expected) << "archive member";
    DirMatch match;
    // A name that is not there is no failure: the lookup returns 0 and leaves Found false. Only a
    // directory that cannot be read would stop the test here.
    ASSERT_EQ(CachedLookup(tree.Path(c.Directory), c.Component, match), 0);
    EXPECT_EQ(match.Found ? match.Name : "", c.Expected) << "path";
  }
}

class ResolveTest : public ::testing::Test {
 protected:
  // Must stay above Drive, whose initializer reads Tree.Root.
  TempTree Tree;
  // The root ends in a slash, which is cut off here. FollowsTheDriveVariableWhenItChanges sets the
  // variable with the slash, so both forms are covered.
  ScopedEnv Drive{"ZELK_DRIVE_Q", Tree.Root.substr(0, Tree.Root.size() - 1)};

  void SetUp() override {
    Tree.Dir("files");
    Tree.Dir("files/area1");
    Tree.File("files/area1/file0001.zip", "x");
    Tree.File("files/area1/Mixed.Txt");
    Tree.File("plain");
    // The tests that expect error 15 for drive R need it to have no directory, whatever the
    // caller's environment holds.
    unsetenv("ZELK_DRIVE_R");
  }
};

TEST_F(ResolveTest, FindsFilesInAnyCaseWithBlanksAndBothSeparators) {
  // Doubled separators and "." add nothing, and ".." takes back one component: FILES, AREA1, "..",
  // AREA1 ends in files/area1. Without a separator after the colon the path still starts at the
  // drive's directory.
  const std::pair<std::string, std::string> cases[] = {
      {"Q:\\FILES\\AREA1\\FILE0001.ZIP", "files/area1/file0001.zip"},
      {"q:/files/area1/file0001.zip", "files/area1/file0001.zip"},
      {"Q:\\FILES\\AREA1\\FILE0001    .ZIP", "files/area1/file0001.zip"},
      {"Q:\\FILES/AREA1\\\\MIXED.TXT", "files/area1/Mixed.Txt"},
      {"Q:\\FILES\\.\\AREA1\\..\\AREA1\\mixed.txt", "files/area1/Mixed.Txt"},
      {"Q:\\..\\PLAIN", "plain"},  // nothing lies above a drive
      {"Q:PLAIN", "plain"},
  };
  for (const auto& [dos, host] : cases) {
    HostPathResult r = ResolveDosPath(CountedString(dos));
    EXPECT_EQ(r.Error, 0) << dos;
    EXPECT_TRUE(r.Exists) << dos;
    EXPECT_EQ(r.Path, Tree.Path(host)) << dos;
  }
}

TEST_F(ResolveTest, PathsWithoutDriveStartAtTheRootOrTheCurrentDirectory) {
  HostPathResult fromRoot = ResolveDosPath(CountedString(Tree.DosRoot() + "FILES\\AREA1\\MIXED.TXT"));
  EXPECT_EQ(fromRoot.Error, 0);
  EXPECT_EQ(fromRoot.Path, Tree.Path("files/area1/Mixed.Txt"));

  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(Tree.Path("files").c_str()), 0);
  // A relative name means another directory after chdir, so the cache is emptied after each
  // change, lest an answer from the former directory be used.
  ForgetDirectoryCache();
  HostPathResult relative = ResolveDosPath(CountedString("AREA1\\FILE0001.ZIP"));
  HostPathResult up = ResolveDosPath(CountedString("..\\PLAIN"));
  // Goes back before the results are checked, so that the later tests run in the usual directory
  // whatever was found.
  EXPECT_EQ(chdir(previous), 0);
  ForgetDirectoryCache();
  EXPECT_EQ(relative.Error, 0);
  EXPECT_TRUE(relative.Exists);
  // The result stays relative, so it holds only while the current directory is the same.
  EXPECT_EQ(relative.Path, "area1/file0001.zip");
  EXPECT_TRUE(up.Exists);
  EXPECT_EQ(up.Path, "../plain");
}

// A missing last component is no error, since the path may be meant for a new file. The
// directories take their spelling from the disk, the last name keeps the caller's, less its filler
// blanks.
TEST_F(ResolveTest, MissingLastComponentKeepsItsSpelling) {
  HostPathResult r = ResolveDosPath(CountedString("Q:\\FILES\\AREA1\\NEW     .ZIP"));
  EXPECT_EQ(r.Error, 0);
  EXPECT_FALSE(r.Exists);
  EXPECT_EQ(r.Path, Tree.Path("files/area1/NEW.ZIP"));
}

TEST_F(ResolveTest, MissingDirectoriesAndDrivesAreErrors) {
  const std::pair<std::string, int> cases[] = {
      {"Q:\\NOPE\\FILE.ZIP", 3},
      {"Q:\\PLAIN\\FILE.ZIP", 3},  // a file where a directory should be
      {"Q:\\FILES\\NOPE\\AREA1\\FILE0001.ZIP", 3},
      {"R:\\FILE.ZIP", 15},
      {"r:", 15},
      {"1:\\FILE.ZIP", 15},
  };
  for (const auto& [dos, error] : cases) {
    EXPECT_EQ(ResolveDosPath(CountedString(dos)).Error, error) << dos;
  }
  // A variable that is set but names a missing directory gives 3, path not found; 15 is for a
  // drive without a variable.
  ScopedEnv missing("ZELK_DRIVE_R", Tree.Path("gone"));
  EXPECT_EQ(ResolveDosPath(CountedString("R:\\FILE.ZIP")).Error, 3);
}

// The host path of a directory ends in a slash, even where the DOS path ends in ".." without a
// separator.
TEST_F(ResolveTest, ADirectoryPathNamesTheDirectory) {
  const std::pair<std::string, std::string> cases[] = {
      {"Q:\\FILES\\AREA1\\", "files/area1/"},
      {"Q:\\FILES\\AREA1\\..", "files/"},
      {"Q:\\", ""},
  };
  for (const auto& [dos, host] : cases) {
    HostPathResult r = ResolveDosPath(CountedString(dos));
    EXPECT_EQ(r.Error, 0) << dos;
    EXPECT_TRUE(r.Exists) << dos;
    EXPECT_EQ(r.Path, Tree.Path(host)) << dos;
  }
}

TEST_F(ResolveTest, AnExactMatchWinsOverOtherCases) {
  Tree.File("files/area1/MIXED.TXT");
  Tree.File("files/area1/mixed.txt");
  const std::pair<std::string, std::string> cases[] = {
      {"mixed.txt", "mixed.txt"},
      {"Mixed.Txt", "Mixed.Txt"},
      {"MIXED.TXT", "MIXED.TXT"},
      {"mIXED.TXT", "MIXED.TXT"},  // byte order: upper case first
  };
  // "mIXED.TXT" has no exact match among the three spellings. MIXED.TXT and Mixed.Txt first differ
  // in their second byte, where 'I' (0x49) sorts before 'i' (0x69).
  for (const auto& [name, host] : cases) {
    EXPECT_EQ(ResolveDosPath(CountedString("Q:\\FILES\\AREA1\\" + name)).Path, Tree.Path("files/area1/" + host))
        << name;
  }
}

TEST_F(ResolveTest, SeesFilesThatOthersCreate) {
  // The miss comes first on purpose: the directory has then been read without the file, and the
  // next lookup must notice the change.
  EXPECT_FALSE(ResolveDosPath(CountedString("Q:\\FILES\\AREA1\\LATE.ZIP")).Exists);
  Tree.File("files/area1/late.zip");
  HostPathResult created = ResolveDosPath(CountedString("Q:\\FILES\\AREA1\\LATE.ZIP"));
  EXPECT_TRUE(created.Exists);
  EXPECT_EQ(created.Path, Tree.Path("files/area1/late.zip"));

  // the same once the directory has settled, so only its time stamps tell
  usleep(150000);
  EXPECT_FALSE(ResolveDosPath(CountedString("Q:\\FILES\\AREA1\\LATER.ZIP")).Exists);
  Tree.File("files/area1/later.zip");
  EXPECT_TRUE(ResolveDosPath(CountedString("Q:\\FILES\\AREA1\\LATER.ZIP")).Exists);

  // The parent directory was read before area2 existed, so a new directory on the way must be
  // noticed as well as a new file.
  Tree.Dir("files/area2");
  Tree.File("files/area2/a.zip");
  EXPECT_TRUE(ResolveDosPath(CountedString("Q:\\FILES\\AREA2\\A.ZIP")).Exists);
}

// The last component is split off but not looked up, so wildcards pass and FILE.ZIP, which does
// not exist, gives no error. A closing separator leaves it empty, and a bare pattern has an empty
// directory part, the current directory.
TEST_F(ResolveTest, DirectoryPartAndLastComponent) {
  struct Case {
    std::string Dos;
    int Error;
    std::string Directory;
    std::string Last;
  };
  const Case cases[] = {
      {"Q:\\FILES\\AREA1\\*.ZIP", 0, Tree.Path("files/area1/"), "*.ZIP"},
      {"q:\\files\\area1\\FILE    .ZIP", 0, Tree.Path("files/area1/"), "FILE.ZIP"},
      {"Q:\\FILES\\", 0, Tree.Path("files/"), ""},
      {"Q:*.*", 0, Tree.Root, "*.*"},
      {"*.*", 0, "", "*.*"},
      {"Q:\\NOPE\\*.*", 3, "", ""},
      {"R:\\*.*", 15, "", ""},
  };
  for (const Case& c : cases) {
    HostDirectoryResult r = ResolveDosDirectory(CountedString(c.Dos));
    EXPECT_EQ(r.Error, c.Error) << c.Dos;
    // After an error only the number counts; the other two columns are not compared.
    if (c.Error != 0) continue;
    EXPECT_EQ(r.Directory, c.Directory) << c.Dos;
    EXPECT_EQ(r.LastComponent, c.Last) << c.Dos;
  }
}

TEST_F(ResolveTest, FollowsTheDriveVariableWhenItChanges) {
  TempTree other;
  other.Dir("FILES");
  other.Dir("FILES/AREA1");
  other.File("FILES/AREA1/MIXED.TXT");
  const std::string dos = "Q:\\FILES\\AREA1\\MIXED.TXT";
  // The second round gives a remembered answer the chance to be used; the new value of the
  // variable must then override it.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(ResolveDosPath(CountedString(dos)).Path, Tree.Path("files/area1/Mixed.Txt"));
  }
  ScopedEnv moved("ZELK_DRIVE_Q", other.Root);
  EXPECT_EQ(ResolveDosPath(CountedString(dos)).Path, other.Path("FILES/AREA1/MIXED.TXT"));
}

TEST_F(ResolveTest, AnExactDirectoryThatAppearsLaterWinsOnceSeen) {
  const std::string dos = "Q:\\FILES\\AREA1\\MIXED.TXT";
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(ResolveDosPath(CountedString(dos)).Path, Tree.Path("files/area1/Mixed.Txt"));
  }
  // These names match the DOS path exactly, but the lower-case directories are still there and
  // were found before.
  Tree.Dir("FILES");
  Tree.Dir("FILES/AREA1");
  EXPECT_FALSE(ResolveDosPath("Q:\\NOT-THERE").Exists);  // a miss: the drive's directory is read again
  // FILES/AREA1 is empty, so this is the spelling of a missing file. The search does not fall back
  // to files/area1, where Mixed.Txt would match.
  EXPECT_EQ(ResolveDosPath(CountedString(dos)).Path, Tree.Path("FILES/AREA1/MIXED.TXT"));
}

// The letter is folded to upper case before its variable is read. An unset variable and a
// character that is no letter both give an empty string.
TEST(DriveDirectory, ComesFromTheVariableOfTheUpperCaseLetter) {
  ScopedEnv drive("ZELK_DRIVE_K", "/srv/bbs");
  unsetenv("ZELK_DRIVE_J");
  EXPECT_EQ(DriveDirectory('K'), "/srv/bbs");
  EXPECT_EQ(DriveDirectory('k'), "/srv/bbs");
  EXPECT_EQ(DriveDirectory('J'), "");
  EXPECT_EQ(DriveDirectory('1'), "");
}

}  // namespace
