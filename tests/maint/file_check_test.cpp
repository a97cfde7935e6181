/*
 * Tests the check that brings a listed file record into line with the file on disk. A test
 * switches on checks through Options, puts a file of known length on disk or leaves it out, and
 * lists a record whose values differ from what the disk would give. CheckFile then edits that
 * record in place and returns which fields changed, so the tests look both at the fields that must
 * move and at those that must keep their listed values. Options and the points rate have to be set
 * before the call.
 */
#include "maint/file_check.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "host/names/dir_cache.h"
#include "host/names/dir_watch.h"
#include "maint_fixture.h"
#include "util/text.h"

namespace {

// No file made here is 4242 bytes long or earns 77 points, so finding these values after a check
// proves that the field was not written.
constexpr uint32_t ListedDate = 123456789;
constexpr int32_t ListedSize = 4242;
constexpr uint16_t ListedPoints = 77;

class CheckFileTest : public MaintFixture {
 protected:
  FileRecord Record;  // the record the checks are given
  // The listed record, stored blank-filled as the BBS keeps names, with
  // values that no check would produce.
  void ListFile(const std::string& name, uint8_t flags) {
    // The whole record is replaced, so a case in a loop inherits nothing from the one before it.
    Record = testlib::MakeFileRecord(testlib::BlankFilled(name), "A file", -1, ListedSize);
    Record.SetFlags(flags);
    Record.SetFileDate(ListedDate);
    Record.SetPoints(ListedPoints);
  }
  // The file is created empty and then stretched with truncate, which gives multi-gigabyte lengths
  // without writing data. The ASSERT leaves this helper alone on failure; the calling test runs
  // on.
  void MakeFile(const std::string& name, off_t length) {
    testlib::WriteBytes(FileHost(name), "");
    ASSERT_EQ(truncate(FileHost(name).c_str(), length), 0);
  }
  // A rate of 0 switches points off: the check then leaves the listed points as they are.
  void SetKbPerPoint(uint16_t kb) { Config.SetKbPerPoint(kb); }
};

struct OfflineCase {
  const char* Label;
  const char* Name;
  bool OnDisk;
  uint8_t FlagsBefore;
  uint8_t FlagsAfter;
};

// The offline mark is bit 0x10: 0x0C becomes 0x1C when the file is gone, and 0xFF becomes 0xEF
// when it is back. The cases with the other bits set show that the flag byte is not simply
// overwritten.
TEST_F(CheckFileTest, OfflineFlagFollowsTheDiskAndLeavesTheOtherBits) {
  const OfflineCase cases[] = {
      {"deleted file", "GONE.ZIP", false, 0x0C, 0x1C},
      {"reappeared file", "BACK.ZIP", true, 0x1C, 0x0C},
      {"still there", "THERE.ZIP", true, 0x0C, 0x0C},
      {"deleted, all bits set", "GONE2.ZIP", false, 0xEF, 0xFF},
      {"reappeared, all bits set", "BACK2.ZIP", true, 0xFF, 0xEF},
      {"name in another letter case", "lower.zip", true, 0x1C, 0x0C},
  };
  Options.CheckOffline = true;
  for (const OfflineCase& c : cases) {
    SCOPED_TRACE(c.Label);
    if (c.OnDisk) MakeFile(c.Name, 3000);
    // The record gets the name in capitals while the disk keeps the case's spelling, so LOWER.ZIP
    // has to find lower.zip.
    ListFile(UpperCase(c.Name).Str(), c.FlagsBefore);
    FileCheckChanges changes = CheckFile(Area, Record);
    EXPECT_EQ(Record.Flags(), c.FlagsAfter);
    // A change is reported on a transition, not for the state itself: a file that was present and
    // still is reports neither Offline nor Online.
    EXPECT_EQ(changes.Offline, !c.OnDisk && c.FlagsBefore != c.FlagsAfter);
    EXPECT_EQ(changes.Online, c.OnDisk && c.FlagsBefore != c.FlagsAfter);
    EXPECT_FALSE(changes.Size || changes.Date || changes.Points);
    // /CO alone looks at nothing but the flag.
    EXPECT_EQ(Record.FileSize(), ListedSize);
    EXPECT_EQ(Record.FileDate(), ListedDate);
    EXPECT_EQ(Record.Points(), ListedPoints);
  }
}

// The first check has already looked for the file in vain, so the second must not rely on that
// remembered absence.
TEST_F(CheckFileTest, FileDeletedAndThenRestoredIsSeenEachTime) {
  Options.CheckOffline = true;
  ListFile("BACK.ZIP", 0x0C);
  CheckFile(Area, Record);
  EXPECT_EQ(Record.Flags(), 0x1C);
  MakeFile("BACK.ZIP", 10);
  CheckFile(Area, Record);
  EXPECT_EQ(Record.Flags(), 0x0C);
}

// The directory cache knew the file by its old spelling: it must look again
// rather than call the file offline. /CO alone finds the file by a directory
// search, /CO /CS by opening it; both with and without change notices.
TEST_F(CheckFileTest, AFileRenamedInLetterCaseByAnotherProgramStaysOnline) {
  for (bool notices : {true, false}) {
    for (bool withSize : {false, true}) {
      SCOPED_TRACE(std::string(notices ? "notices" : "time stamps") + (withSize ? ", /CO /CS" : ", /CO"));
      NoDirectoryNoticesForTests = !notices;
      // The cache is emptied after the switch is set, so that nothing learned in the previous
      // round's mode carries over.
      ForgetDirectoryCache();
      Options.CheckOffline = true;
      Options.CheckSizes = withSize;
      // The round before left File.Zip behind. On a case-sensitive file system it would stand
      // beside the new FILE.ZIP and could be found in its place.
      std::filesystem::remove_all(Bbs.Host("FILES"));
      std::filesystem::create_directories(Bbs.Host("FILES"));
      MakeFile("FILE.ZIP", 3000);
      ListFile("FILE.ZIP", 0x0C);
      // This check makes the old spelling known before the renames begin; without it there would
      // be nothing outdated to recover from.
      CheckFile(Area, Record);
      ASSERT_EQ(Record.Flags(), 0x0C);
      const std::pair<const char*, const char*> renames[] = {{"FILE.ZIP", "file.zip"}, {"file.zip", "File.Zip"}};
      for (const auto& [from, to] : renames) {
        ASSERT_EQ(rename(FileHost(from).c_str(), FileHost(to).c_str()), 0);
        CheckFile(Area, Record);
        EXPECT_EQ(Record.Flags(), 0x0C) << to;
        if (withSize) {
          EXPECT_EQ(Record.FileSize(), 3000) << to;
        }
      }
    }
  }
  // The switch is global and outlives the test, so it is put back, and the cache filled under it
  // is dropped.
  NoDirectoryNoticesForTests = false;
  ForgetDirectoryCache();
}

TEST_F(CheckFileTest, MissingFileKeepsItsListedValuesUnderEveryCheck) {
  Options.CheckOffline = Options.CheckSizes = Options.CheckDates = Options.CheckPoints = true;
  // With a rate of 0 the points would stay at 77 anyway, and the test would prove nothing about
  // them.
  SetKbPerPoint(1);
  ListFile("GONE.ZIP", 0x0C);
  CheckFile(Area, Record);
  EXPECT_EQ(Record.Flags(), 0x1C);
  EXPECT_EQ(Record.FileSize(), ListedSize);
  EXPECT_EQ(Record.FileDate(), ListedDate);
  EXPECT_EQ(Record.Points(), ListedPoints);
}

// Without write permission the file still counts as present, so 0x1C turns into 0x0C, yet its 5000
// bytes and its date do not reach the record.
TEST_F(CheckFileTest, ReadOnlyFileIsPresentButNotMeasured) {
  Options.CheckOffline = Options.CheckSizes = Options.CheckDates = true;
  MakeFile("LOCKED.ZIP", 5000);
  ASSERT_EQ(chmod(FileHost("LOCKED.ZIP").c_str(), 0444), 0);
  ListFile("LOCKED.ZIP", 0x1C);
  CheckFile(Area, Record);
  EXPECT_EQ(Record.Flags(), 0x0C);
  EXPECT_EQ(Record.FileSize(), ListedSize);
  EXPECT_EQ(Record.FileDate(), ListedDate);
}

struct PointsCase {
  const char* Label;
  off_t Length;
  uint16_t KbPerPoint;
  bool CheckSizes;
  uint16_t Points;
  int32_t Size;
};

// The length is cut to whole kilobytes, divided by the rate and kept in 16 bits: 10240 bytes are
// 10 KB, at 3 per point 3 points; 64 MiB are 65536 KB, which wraps to 0. The cap on the size comes
// before the division: 2 GiB becomes 2147483647 bytes, 2097151 KB, 2047 points rather than 2048.
// With sizes unchecked the points still follow the disk: 20480 bytes at rate 2 give 10, while the
// listed 4242 would give 2.
TEST_F(CheckFileTest, PointsAreWholeKilobytesPerPoint) {
  const PointsCase cases[] = {
      {"just under a kilobyte", 1023, 1, true, 0, 1023},
      {"one kilobyte", 1024, 1, true, 1, 1024},
      {"ten kilobytes at three per point", 10240, 3, true, 3, 10240},
      {"no points configured", 10240, 0, true, ListedPoints, 10240},
      {"64 MiB wraps to 0", 67108864, 1, true, 0, 67108864},
      {"64 MiB plus 5 KiB keeps the low bits", 67108864 + 5 * 1024, 1, true, 5, 67108864 + 5 * 1024},
      {"points without sizes", 20480, 2, false, 10, ListedSize},
      // Sizes beyond the signed 32-bit field are capped, never negative or wrapped.
      {"just under 2 GiB", 2147483647, 1024, true, 2047, 2147483647},
      {"2 GiB is capped", 2147483648, 1024, true, 2047, 2147483647},
      {"4 GiB and 5 KiB is capped", 4294967296 + 5 * 1024, 1024, true, 2047, 2147483647},
  };
  Options.CheckPoints = true;
  for (const PointsCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Options.CheckSizes = c.CheckSizes;
    SetKbPerPoint(c.KbPerPoint);
    MakeFile("SIZED.BIN", c.Length);  // sparse: no disk space taken
    ListFile("SIZED.BIN", 0x0C);
    CheckFile(Area, Record);
    EXPECT_EQ(Record.Points(), c.Points);
    EXPECT_EQ(Record.FileSize(), c.Size);
    EXPECT_EQ(Record.FileDate(), ListedDate);
    EXPECT_EQ(Record.Flags(), 0x0C);
  }
}

TEST_F(CheckFileTest, DateIsTheLocalStampInEpochSeconds) {
  Options.CheckDates = true;
  MakeFile("DATED.TXT", 100);
  std::tm local{};
  local.tm_year = 2000 - 1900;
  local.tm_mon = 2;  // March
  local.tm_mday = 1;
  // A negative value lets mktime work out whether daylight saving time applies.
  local.tm_isdst = -1;
  timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(utimes(FileHost("DATED.TXT").c_str(), times), 0);
  ListFile("DATED.TXT", 0x0C);
  CheckFile(Area, Record);
  // This is midnight of 1 March 2000 counted as if it were UTC. The file's stamp was local
  // midnight, so the same number is expected in whatever time zone the test runs.
  EXPECT_EQ(Record.FileDate(), 951868800u);
  EXPECT_EQ(Record.FileSize(), ListedSize);
  EXPECT_EQ(Record.Points(), ListedPoints);
}

TEST_F(CheckFileTest, OnlyTheCheckedFieldsOfTheRecordChange) {
  Options.CheckOffline = Options.CheckSizes = Options.CheckDates = Options.CheckPoints = true;
  SetKbPerPoint(1);
  MakeFile("WHOLE.ZIP", 2048);
  ListFile("WHOLE.ZIP", 0x1C);
  // Giving these bytes values that follow their position makes a stray write or a shifted copy
  // show up in the comparison of the whole record.
  for (size_t b = 121; b < FileRecord::Size; ++b) Record.Bytes[b] = static_cast<uint8_t>(b);
  for (size_t b = 75; b < 79; ++b) Record.Bytes[b] = 0xA5;
  FileRecord before = Record;
  FileCheckChanges changes = CheckFile(Area, Record);
  FileRecord expected = before;
  expected.SetFlags(0x0C);
  expected.SetFileSize(2048);
  expected.SetPoints(2);
  // The file was made just now, so its date cannot be known beforehand. It is taken from the
  // result, and the next line makes sure that it did change.
  expected.SetFileDate(Record.FileDate());
  EXPECT_NE(Record.FileDate(), ListedDate);
  EXPECT_EQ(Record.Bytes, expected.Bytes);
  EXPECT_TRUE(changes.Online && changes.Size && changes.Date && changes.Points);
  EXPECT_FALSE(changes.Offline);
  // Checked again, nothing is left to change.
  changes = CheckFile(Area, Record);
  EXPECT_FALSE(changes.Offline || changes.Online || changes.Size || changes.Date || changes.Points);
}

}  // namespace

namespace {

// A name whose length byte claims more than the field's 12 characters is
// read as the 12: the checks find the file, and never read the description
// that follows as part of the name.
TEST_F(CheckFileTest, ANameLengthByteBeyondItsFieldReadsTheFieldOnly) {
  Options.CheckOffline = Options.CheckSizes = true;
  MakeFile("LONGNAME.ZIP", 3000);
  ListFile("LONGNAME.ZIP", 0x1C);
  // The name fills its 12 characters exactly, so a length of 20 taken at its word would draw in 8
  // bytes from beyond the field, and the file would not be found. The byte is set after ListFile,
  // which rebuilds the record.
  Record.Bytes[0] = 20;
  CheckFile(Area, Record);
  EXPECT_EQ(Record.Flags(), 0x0C);
  EXPECT_EQ(Record.FileSize(), 3000);
}

}  // namespace
