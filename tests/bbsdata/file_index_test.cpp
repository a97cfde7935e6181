#include "bbsdata/file_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/names/dir_cache.h"
#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

class FileIndexTest : public ::testing::Test {
 protected:
  TestBbs Bbs;
  std::string IndexPath = Bbs.Host("BBS/FILES.IDX");
  FileIndex Index;  // the index as a run holds it, the test's own

  void SetUp() override {
    setenv("ZELK_DRIVE_T", Bbs.Root.c_str(), 1);
    Index.Path = ::IndexPath("T:\\BBS\\");
    ForgetDirectoryCache();
  }
  void TearDown() override {
    CloseIndex(Index);
    unsetenv("ZELK_DRIVE_T");
  }

  // A lookup as the duplicate check makes it: the index open only around it.
  bool Lookup(const std::string& name, bool kept = true) {
    OpenIndex(Index);
    bool found = kept ? LookupName(Index, name) : LookupNameUncached(Index, name);
    CloseIndex(Index);
    return found;
  }
  void Append(const std::string& name, uint16_t area) {
    OpenIndex(Index);
    AppendIndexEntry(Index, MakeFileRecord(name, ""), area);
    CloseIndex(Index);
  }
  // Another program's change, with a time stamp of its own so that it is
  // told apart from the program's last look whatever the clock's grain.
  void Rewrite(const std::string& bytes, int64_t stampSeconds) {
    WriteBytes(IndexPath, bytes);
    struct timespec times[2] = {{stampSeconds, 0}, {stampSeconds, 0}};
    utimensat(AT_FDCWD, IndexPath.c_str(), times, 0);
  }
};

// Nine sorted names behind a header of SortedRecords 10.
std::vector<IndexName> NineSorted() {
  std::vector<IndexName> names;
  for (char c = 'B'; c <= 'J'; ++c) names.push_back({BlankFilled(std::string(1, c) + "FILE.ZIP"), int16_t(c - 'A')});
  return names;
}

TEST_F(FileIndexTest, SortedPartFindsFirstLastAndMissesSmaller) {
  WriteIndex(Bbs, 10, NineSorted());
  for (bool kept : {true, false}) {
    EXPECT_TRUE(Lookup("BFILE.ZIP", kept));
    EXPECT_EQ(Index.Current.Name().Str(), "BFILE   .ZIP");
    EXPECT_EQ(Index.Current.Area(), 1);
    EXPECT_TRUE(Lookup("JFILE.ZIP", kept));
    EXPECT_EQ(Index.Current.Area(), 9);
    EXPECT_TRUE(Lookup("EFILE.ZIP", kept));
    EXPECT_FALSE(Lookup("AFILE.ZIP", kept));
    EXPECT_FALSE(Lookup("KFILE.ZIP", kept));
    EXPECT_FALSE(Lookup("EFILE.ZI", kept));
  }
}

TEST_F(FileIndexTest, NamesMatchWhateverTheirCaseAndFillerBlanks) {
  WriteIndex(Bbs, 10, NineSorted());
  for (const char* name : {"cfile.zip", "CFILE   .ZIP", " c f i l e . z i p ", "CfIlE.ZiP"}) {
    EXPECT_TRUE(Lookup(name)) << name;
    EXPECT_EQ(Index.Current.Area(), 2) << name;
  }
  // A stored name in lower case and without filler is found as well.
  WriteIndex(Bbs, 1, {{"readme.1st", 4}});
  ForgetIndexCache(Index);
  EXPECT_TRUE(Lookup("README  .1ST"));
  EXPECT_EQ(Index.Current.Name().Str(), "readme.1st");
}

// N of 0 to 3, N larger than the file, negative and huge N: every name in
// the file is found, nothing else is, and no record past the end is taken.
TEST_F(FileIndexTest, HeaderCountsGiveSoundAnswers) {
  const std::vector<IndexName> names = {{"AAA.ZIP", 1}, {"BBB.ZIP", 2}, {"CCC.ZIP", 3}};
  for (int16_t n : {int16_t(0), int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(5), int16_t(100),
                    int16_t(32767), int16_t(-1), int16_t(-32768)}) {
    WriteIndex(Bbs, n, names);
    ForgetIndexCache(Index);
    for (bool kept : {true, false}) {
      for (const IndexName& name : names) {
        EXPECT_TRUE(Lookup(name.Name, kept)) << "N=" << n << " " << name.Name;
        EXPECT_EQ(Index.Current.Area(), name.Area) << "N=" << n;
      }
      EXPECT_FALSE(Lookup("DDD.ZIP", kept)) << "N=" << n;
      EXPECT_FALSE(Lookup("", kept)) << "N=" << n;
    }
  }
  // The header alone: nothing is found.
  WriteIndex(Bbs, 1, {});
  ForgetIndexCache(Index);
  EXPECT_FALSE(Lookup("AAA.ZIP"));
}

// A header that cannot be trusted: names out of order in the sorted part,
// or a count larger than the file, so that names appended later fall
// inside it. Every name in the file is found all the same.
TEST_F(FileIndexTest, ASortedPartThatIsNotInOrderIsScanned) {
  const std::vector<IndexName> unordered = {{"D.ZIP", 1}, {"A.ZIP", 2}, {"B.ZIP", 3}, {"C.ZIP", 4}, {"E.ZIP", 5}};
  WriteIndex(Bbs, 6, unordered);
  for (bool kept : {true, false}) {
    for (const IndexName& name : unordered) EXPECT_TRUE(Lookup(name.Name, kept)) << name.Name;
    EXPECT_FALSE(Lookup("F.ZIP", kept));
  }
  WriteIndex(Bbs, 6, {});
  ForgetIndexCache(Index);
  for (const IndexName& name : unordered) {
    EXPECT_FALSE(Lookup(name.Name));
    Append(name.Name, uint16_t(name.Area));
  }
  for (bool kept : {true, false}) {
    for (const IndexName& name : unordered) EXPECT_TRUE(Lookup(name.Name, kept)) << name.Name;
  }
}

TEST_F(FileIndexTest, AppendedRecordHoldsNameAreaAndZerosAndIsFoundLater) {
  WriteIndex(Bbs, 10, NineSorted());
  std::string before = ReadBytes(IndexPath);
  EXPECT_FALSE(Lookup("file.zip"));
  Append(BlankFilled("FILE.ZIP"), 7);
  std::string after = ReadBytes(IndexPath);
  ASSERT_EQ(after.size(), before.size() + 21);
  EXPECT_EQ(after.substr(0, before.size()), before);  // header and every record unchanged
  std::string expected = std::string("\x0c") + "FILE    .ZIP" + std::string("\x07\x00", 2) + std::string(6, '\0');
  EXPECT_EQ(after.substr(before.size()), expected);
  EXPECT_TRUE(Lookup("file.zip"));
  EXPECT_EQ(Index.Current.Area(), 7);
  EXPECT_TRUE(Lookup("FILE.ZIP", false));
}

TEST_F(FileIndexTest, IndexWithoutHeaderGetsAnEmptyOneBeforeTheFirstName) {
  WriteBytes(IndexPath, "");
  EXPECT_FALSE(Lookup("FILE.ZIP"));
  Append(BlankFilled("FILE.ZIP"), 3);
  std::string bytes = ReadBytes(IndexPath);
  ASSERT_EQ(bytes.size(), 42u);
  EXPECT_EQ(bytes.substr(0, 21), IndexBytes(1, {}));  // the header counts itself
  EXPECT_TRUE(Lookup("FILE.ZIP"));
}

// A length that is not a multiple of 21: the partial record is no record;
// an append goes where the records end, the records before stay as they were.
TEST_F(FileIndexTest, PartialRecordAtTheEnd) {
  std::string whole = IndexBytes(1, {{"AAA.ZIP", 1}});
  WriteBytes(IndexPath, whole + std::string("\x07"
                                            "BBB.ZIP",
                                            8));
  EXPECT_TRUE(Lookup("AAA.ZIP"));
  EXPECT_FALSE(Lookup("BBB.ZIP"));
  Append("CCC.ZIP", 2);
  std::string bytes = ReadBytes(IndexPath);
  ASSERT_EQ(bytes.size(), 63u);
  EXPECT_EQ(bytes.substr(0, 42), whole);
  EXPECT_TRUE(Lookup("CCC.ZIP"));
}

// What is kept between lookups never hides a change: names another
// program appends are found at the next lookup, an index rewritten in
// place or replaced is read afresh.
TEST_F(FileIndexTest, KeptIndexFollowsOtherProgramsChanges) {
  std::vector<IndexName> names = NineSorted();
  Rewrite(IndexBytes(10, names), 1000000);
  EXPECT_FALSE(Lookup("NEW.ZIP"));

  names.push_back({"NEW.ZIP", 12});  // appended by the BBS
  Rewrite(IndexBytes(10, names), 1000001);
  EXPECT_TRUE(Lookup("new.zip"));
  EXPECT_EQ(Index.Current.Area(), 12);

  names.back() = {"OTHER.ZIP", 13};  // rewritten in place, same length
  Rewrite(IndexBytes(10, names), 1000002);
  EXPECT_FALSE(Lookup("NEW.ZIP"));
  EXPECT_TRUE(Lookup("OTHER.ZIP"));

  names.push_back({"LONGER.ZIP", 14});  // rewritten and longer: last record changed
  names[names.size() - 2] = {"SWAPPED.ZIP", 15};
  Rewrite(IndexBytes(10, names), 1000003);
  EXPECT_FALSE(Lookup("OTHER.ZIP"));
  EXPECT_TRUE(Lookup("SWAPPED.ZIP"));

  names.push_back({"MORE.ZIP", 16});  // re-sorted: the header says more is sorted
  Rewrite(IndexBytes(12, names), 1000004);
  EXPECT_EQ(Lookup("LONGER.ZIP"), Lookup("LONGER.ZIP", false));

  std::string replaced = IndexBytes(1, {{"ONLY.ZIP", 1}});  // a new file of the same name
  std::string temp = IndexPath + ".new";
  WriteBytes(temp, replaced + replaced.substr(21) + replaced.substr(21));
  rename(temp.c_str(), IndexPath.c_str());
  EXPECT_FALSE(Lookup("MORE.ZIP"));
  EXPECT_TRUE(Lookup("ONLY.ZIP"));
}

// The kept reading gives the answers of the plain one, record for record,
// on indexes whose sorted part is in order, out of order or too long, with
// repeated names in both parts.
TEST_F(FileIndexTest, KeptLookupAgreesWithPlainReading) {
  std::mt19937 random(7);
  auto randomName = [&] {
    std::string name;
    int length = 1 + int(random() % 4);
    for (int i = 0; i < length; ++i) name += char("ABCdef G"[random() % 8]);
    return name + ".Z";
  };
  for (int round = 0; round < 12; ++round) {
    std::vector<IndexName> names;
    int sorted = int(random() % 60);
    for (int i = 0; i < sorted; ++i) names.push_back({randomName(), int16_t(i)});
    if (round % 3 != 0) {
      std::sort(names.begin(), names.end(), [](const IndexName& a, const IndexName& b) {
        return NormalisedStoredName(a.Name) < NormalisedStoredName(b.Name);
      });
    }
    for (int i = 0; i < 200; ++i) names.push_back({randomName(), int16_t(1000 + i)});
    int16_t n = int16_t(round % 4 == 3 ? sorted + 40 : sorted + 1);
    Rewrite(IndexBytes(n, names), 2000000 + round);
    for (int probe = 0; probe < 300; ++probe) {
      std::string name = randomName();
      bool plain = Lookup(name, false);
      int16_t plainArea = Index.Current.Area();
      Index.Current = IndexRecord{};
      ASSERT_EQ(Lookup(name, true), plain) << "round " << round << " " << name;
      if (plain) {
        EXPECT_EQ(Index.Current.Area(), plainArea) << name;
      }
    }
  }
}

TEST_F(FileIndexTest, ReadAndWriteRecordBounds) {
  WriteIndex(Bbs, 1, {{"AAA.ZIP", 1}, {"BBB.ZIP", 2}});
  OpenIndex(Index);
  ReadIndexRecord(Index, -5);
  EXPECT_EQ(Index.Current.Area(), 1);  // the header's count
  ReadIndexRecord(Index, 2);
  EXPECT_EQ(Index.Current.Area(), 2);
  ReadIndexRecord(Index, 3);  // past the end: the work record stays
  EXPECT_EQ(Index.Current.Area(), 2);
  WriteIndexRecord(Index, 5);  // beyond the end: nothing
  CloseIndex(Index);
  EXPECT_EQ(ReadBytes(IndexPath).size(), 63u);
}

}  // namespace
