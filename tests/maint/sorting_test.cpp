#include "maint/sorting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <span>

#include "commit/area_commit.h"
#include "maint_fixture.h"
#include "runerror/record_io.h"

namespace {

using testlib::BlankFilled;

// An entry no record would make, to show what the sort did not touch.
SortEntry Filler() {
  SortEntry entry;
  entry.RecordNumber = 0xEEEE;
  entry.Number = static_cast<int32_t>(0xEEEEEEEE);
  entry.Name.fill(0xEE);
  return entry;
}

class SortingTest : public MaintFixture {
 protected:
  // More entries than any test sorts; each sorts the first ones.
  std::vector<SortEntry> Table = std::vector<SortEntry>(SortLimit, Filler());

  // Fills the table from the records, sorts it and gives the record numbers
  // in table order.
  std::vector<uint16_t> Sort(const std::vector<FileRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
      Table[i] = MakeSortEntry(Options, static_cast<uint16_t>(i), records[i]);
    }
    SortEntries(Options, std::span(Table).first(records.size()));
    return RecordNumbers(records.size());
  }
  std::vector<uint16_t> RecordNumbers(size_t count) const {
    std::vector<uint16_t> numbers;
    for (size_t k = 0; k < count; ++k) numbers.push_back(Table[k].RecordNumber);
    return numbers;
  }
  // A listing of count zero-filled records, without writing them one by one.
  void OpenListingOfCount(off_t count) {
    testlib::WriteBytes(ListingHost(".FB"), "");
    ASSERT_EQ(truncate(ListingHost(".FB").c_str(), count * static_cast<off_t>(FileRecord::Size)), 0);
    MustOpenRecordFile(Files.ListingFile, AreaFileName(Files, ".FB"), FileRecord::Size);
  }
};

FileRecord Named(const std::string& name) { return testlib::MakeFileRecord(name, "x"); }
FileRecord Sized(int32_t size) { return testlib::MakeFileRecord("F.ZIP", "x", -1, size); }
FileRecord Dated(uint32_t date) {
  FileRecord r = Named("F.ZIP");
  r.SetFileDate(date);
  return r;
}
FileRecord Downloaded(uint16_t count) {
  FileRecord r = Named("F.ZIP");
  r.SetDownloads(count);
  return r;
}

struct OrderCase {
  const char* Label;
  uint8_t Field;
  bool Descending;
  std::vector<FileRecord> Records;
  std::vector<uint16_t> Order;
};

TEST_F(SortingTest, EachFieldSortsInBothOrders) {
  const std::vector<FileRecord> names = {Named(BlankFilled("FILEA.ZIP")),
                                         Named(BlankFilled("FILE.ZIP")),
                                         Named("ZETA"),
                                         Named("\xE9"
                                               "CLAIR"),
                                         Named("ZET"),
                                         Named("file.zip")};
  const std::vector<FileRecord> sizes = {Sized(500), Sized(-3), Sized(0x7FFFFFFF), Sized(12)};
  // From 2038-01-19 03:14:08 on, dates count as negative.
  const std::vector<FileRecord> dates = {Dated(0x7FFFFFFF), Dated(0x80000000), Dated(951868800), Dated(0xFFFFFFFF),
                                         Dated(0)};
  const std::vector<FileRecord> downloads = {Downloaded(65535), Downloaded(0), Downloaded(32768), Downloaded(7)};
  const OrderCase cases[] = {
      {"names ascending", 0, false, names, {1, 0, 4, 2, 5, 3}},
      {"names descending", 0, true, names, {3, 5, 2, 4, 0, 1}},
      {"sizes ascending", 1, false, sizes, {1, 3, 0, 2}},
      {"sizes descending", 1, true, sizes, {2, 0, 3, 1}},
      {"dates ascending", 2, false, dates, {1, 3, 4, 2, 0}},
      {"dates descending", 2, true, dates, {0, 2, 4, 3, 1}},
      {"downloads ascending", 3, false, downloads, {1, 3, 2, 0}},
      {"downloads descending", 3, true, downloads, {0, 2, 3, 1}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Options.SortField = c.Field;
    Options.SortDescending = c.Descending;
    EXPECT_EQ(Sort(c.Records), c.Order);
  }
}

TEST_F(SortingTest, EqualKeysComeOutInThePartitioningOrder) {
  // Sizes 5, 3, 3, 1, 3 for records 0 to 4. Worked through by hand: the
  // three records of size 3 end as 4, 2, 1 in both directions.
  const std::vector<FileRecord> records = {Sized(5), Sized(3), Sized(3), Sized(1), Sized(3)};
  // Sizes 2, 1, 2, 3, 1, 2, 1, 2 for records 0 to 7, worked through by hand
  // over three levels of partitioning: ascending, the first split leaves
  // 1 to 7 | 8, the next 1 to 4 | 5 to 7, then 1 | 3 to 4; descending, the
  // first split leaves 1 | 2 to 8, then 2 to 6 | 7 to 8, then 2 to 3 | 4 to
  // 6 and 4 to 5 | 6.
  const std::vector<FileRecord> deeper = {Sized(2), Sized(1), Sized(2), Sized(3),
                                          Sized(1), Sized(2), Sized(1), Sized(2)};
  const OrderCase cases[] = {
      {"ascending", 1, false, records, {3, 4, 2, 1, 0}},
      {"descending", 1, true, records, {0, 4, 2, 1, 3}},
      {"equal names ascending",
       0,
       false,
       {Named("B"), Named("A"), Named("A"), Named("A"), Named("C")},
       {2, 3, 1, 0, 4}},
      {"three levels ascending", 1, false, deeper, {4, 1, 6, 5, 0, 2, 7, 3}},
      {"three levels descending", 1, true, deeper, {3, 0, 5, 7, 2, 6, 1, 4}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Options.SortField = c.Field;
    Options.SortDescending = c.Descending;
    EXPECT_EQ(Sort(c.Records), c.Order);
  }
}

// The order is a permutation of the records, their sizes in the direction asked for.
void ExpectPermutationInSizeOrder(const std::vector<FileRecord>& records, const std::vector<uint16_t>& order,
                                  bool descending) {
  ASSERT_EQ(order.size(), records.size());
  std::vector<uint16_t> seen = order;
  std::sort(seen.begin(), seen.end());
  for (size_t k = 0; k < seen.size(); ++k) ASSERT_EQ(seen[k], k) << "not a permutation";
  for (size_t k = 1; k < order.size(); ++k) {
    int32_t previous = records[order[k - 1]].FileSize();
    int32_t next = records[order[k]].FileSize();
    ASSERT_TRUE(descending ? previous >= next : previous <= next) << "out of order at " << k;
  }
}

TEST_F(SortingTest, LargeTablesWithManyTiesComeOutAsPermutationsInKeyOrder) {
  std::mt19937 random(20240601);
  Options.SortField = 1;
  for (size_t count : {2u, 7u, 100u, 3999u}) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::to_string(count) + (descending ? " descending" : " ascending"));
      Options.SortDescending = descending;
      std::vector<FileRecord> records;
      for (size_t i = 0; i < count; ++i) records.push_back(Sized(static_cast<int32_t>(random() % 20) - 10));
      ExpectPermutationInSizeOrder(records, Sort(records), descending);
    }
  }
}

TEST_F(SortingTest, FullTablesOfUnluckyOrdersSort) {
  struct Shape {
    const char* Label;
    int32_t (*Size)(int32_t i);
  };
  const Shape shapes[] = {
      {"already sorted", [](int32_t i) { return i; }},
      {"reverse sorted", [](int32_t i) { return 4000 - i; }},
      {"all equal", [](int32_t) { return 42; }},
      {"organ pipe", [](int32_t i) { return i < 2000 ? i : 4000 - i; }},
  };
  Options.SortField = 1;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.Label);
    std::vector<FileRecord> records;
    for (int32_t i = 0; i < 3999; ++i) records.push_back(Sized(shape.Size(i)));
    ExpectPermutationInSizeOrder(records, Sort(records), false);
  }
}

TEST_F(SortingTest, SortingLeavesTheRestOfTheTableAlone) {
  Options.SortField = 0;
  Sort({Named("B"), Named("A"), Named("C")});
  EXPECT_TRUE(std::all_of(Table.begin() + 3, Table.end(), [](const SortEntry& e) { return e == Filler(); }));
}

struct FeasibilityCase {
  const char* Label;
  off_t Records;
  int64_t Free;
  bool SortFiles;
  bool Sorted;
  bool NoSpace;
};

// The sort needs room for the staged listing: a header record and the records.
TEST_F(SortingTest, SortDecisionWeighsRecordsAgainstFreeSpace) {
  const FeasibilityCase cases[] = {
      // The header, the records, their source table and the image of the
      // live records: 346 + 20 + 345 records.
      {"345 records with just enough room", 345, 711 * 145, true, true, false},
      {"345 records one byte short", 345, 711 * 145 - 1, true, false, true},
      {"1 record on a full disk", 1, 0, true, false, true},
      {"345 records on an unknown drive", 345, -1, true, false, true},
      {"3999 records with room", 3999, 2147483647, true, true, false},
      {"4000 records", 4000, 2147483647, true, false, false},
      {"4000 records on a full disk", 4000, 0, true, false, false},
      {"empty listing", 0, 0, true, false, false},
      {"sorting not asked for", 345, 0, false, false, false},
  };
  for (const FeasibilityCase& c : cases) {
    SCOPED_TRACE(c.Label);
    CloseQuietly(Files.ListingFile);
    OpenListingOfCount(c.Records);
    Options.SortFiles = c.SortFiles;
    FreshArea();
    TestSortFeasibility(Area, c.Free);
    EXPECT_EQ(Area.SortThisArea, c.Sorted);
    EXPECT_EQ(Area.Outcome.NoSpaceToSort, c.NoSpace);
    EXPECT_EQ(Area.SortCount, c.Sorted ? c.Records : 0);
    EXPECT_EQ(Area.SortTable.size(), static_cast<size_t>(Area.SortCount));
  }
}

TEST_F(SortingTest, SortDecisionAsksTheListingsDrive) {
  Options.SortFiles = true;
  OpenListingOfCount(345);
  TestSortFeasibility(Area, AreaFreeSpace(Files));
  EXPECT_TRUE(Area.SortThisArea);
  EXPECT_FALSE(Area.Outcome.NoSpaceToSort);

  // A drive without a mapping has -1 bytes free.
  FreshArea();
  Files.CurrentArea.SetListingPath("Q:\\BBS\\");
  TestSortFeasibility(Area, AreaFreeSpace(Files));
  EXPECT_FALSE(Area.SortThisArea);
  EXPECT_TRUE(Area.Outcome.NoSpaceToSort);
}

// Records with every byte set, so that any byte lost or moved shows.
FileRecord Patterned(const std::string& name, uint8_t seed) {
  FileRecord r;
  for (size_t b = 0; b < FileRecord::Size; ++b) r.Bytes[b] = static_cast<uint8_t>(seed + b * 7);
  r.SetName(name);
  return r;
}

// The pass as it goes for a sorted area: stage every record, sort, commit.
void SortAndCommit(AreaContext& area, const std::vector<FileRecord>& records) {
  BeginStaging(area.Files, area.Commit, CommitPack::ListingOnly);
  HoldStagedRecords(area.Commit);
  for (size_t i = 0; i < records.size(); ++i) {
    area.SortTable[i] = MakeSortEntry(area.Run.Options, static_cast<uint16_t>(i), records[i]);
    StageRecord(area.Commit, records[i], records[i]);
  }
  SortEntries(area.Run.Options, area.SortTable);
  RewriteListing(area);
  CommitArea(area.Files, area.Commit);
}

TEST_F(SortingTest, RewriteWritesTheListingInTableOrderInPlace) {
  const std::vector<FileRecord> records = {Patterned("MIDDLE.ZIP", 1), Patterned("ZULU.ZIP", 2),
                                           Patterned("ALPHA.ZIP", 3)};
  OpenListing(records);
  struct stat before {};
  ASSERT_EQ(stat(ListingHost(".FB").c_str(), &before), 0);
  Options.SortFiles = true;
  TestSortFeasibility(Area, AreaFreeSpace(Files));
  ASSERT_TRUE(Area.SortThisArea);
  SortAndCommit(Area, records);
  EXPECT_FALSE(IsOpen(Files.ListingFile));
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$B")));
  std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].Bytes, records[2].Bytes);
  EXPECT_EQ(listing[1].Bytes, records[0].Bytes);
  EXPECT_EQ(listing[2].Bytes, records[1].Bytes);
  // The BBS holds the listing open: it is written over, never replaced.
  struct stat after {};
  ASSERT_EQ(stat(ListingHost(".FB").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(SortingTest, SingleRecordListingIsRewrittenUnchanged) {
  const FileRecord only = Patterned("ONLY.ZIP", 9);
  OpenListing({only});
  // A partial record at the end may be another program's append under way:
  // it is left as it is.
  std::string withTail = testlib::ReadBytes(ListingHost(".FB")) + "half a record";
  testlib::WriteBytes(ListingHost(".FB"), withTail);
  Options.SortFiles = true;
  Options.SortField = 2;
  TestSortFeasibility(Area, AreaFreeSpace(Files));
  ASSERT_TRUE(Area.SortThisArea);
  ASSERT_EQ(Area.SortCount, 1);
  SortAndCommit(Area, {only});
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FB")), withTail);
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$B")));
}

TEST_F(SortingTest, ForeignTemporaryIsRefusedBeforeAnythingChanges) {
  const std::vector<FileRecord> records = {Patterned("B.ZIP", 1), Patterned("A.ZIP", 2)};
  OpenListing(records);
  OpenExtDesc({});
  testlib::WriteBytes(ListingHost(".$B"), "left from an earlier run");
  std::string listing = testlib::ReadBytes(ListingHost(".FB"));
  EXPECT_EXIT(RecoverAreaTemporaries(Files, TemporaryNames::ListingAndPack), ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FB")), listing);
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".$B")), "left from an earlier run");
  // A run that cannot need the name leaves it alone.
  RecoverAreaTemporaries(Files, TemporaryNames::None);
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".$B")), "left from an earlier run");
}

}  // namespace
