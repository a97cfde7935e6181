/*
 * Exercises record files end to end: the tests lay out bytes in a scratch tree, open or create
 * them by DOS name, and compare the library's answers with what is on disk. Opening and creating
 * return 0 or a DOS error number, and a refused file stays closed. Once a file is open, reads,
 * writes and cuts work at File.Position, counted in records from 0. Failures at that stage end the
 * process, so they are tested with EXPECT_EXIT, which runs the call in a child.
 */
#include "runerror/record_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <string>

#include "host/names/dos_path.h"
#include "record_file_fixture.h"

namespace {

class RecordFileTest : public RecordFileFixture {};

TEST_F(RecordFileTest, ReadsAndWritesRecordsAtTheirPositions) {
  Tree.File("data.dat", "AAAABBBBCCCCDD");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\DATA.DAT", 4), 0);
  EXPECT_EQ(File.HostPath, Tree.Path("data.dat"));
  EXPECT_EQ(RecordCount(File), 3);  // the two bytes left over make no record
  EXPECT_EQ(FileLengthBytes(File), 14);

  char record[4];
  SeekRecord(File, 1);
  ReadRecord(File, record);
  EXPECT_EQ(std::string(record, 4), "BBBB");
  EXPECT_EQ(File.Position, 2);
  WriteRecord(File, "cccc");
  EXPECT_EQ(File.Position, 3);
  WriteRecord(File, "dddd");  // past the old end: the file grows
  // The write at position 3 covers bytes 12 to 15 and so takes over the two leftover bytes: 16 / 4
  // gives 4 records with no remainder.
  EXPECT_EQ(RecordCount(File), 4);
  SeekRecord(File, 2);
  TruncateAtPosition(File);
  EXPECT_EQ(RecordCount(File), 2);
  CloseRecordFile(File);
  EXPECT_FALSE(IsOpen(File));
  EXPECT_EQ(Tree.Content("data.dat"), "AAAABBBB");
}

TEST_F(RecordFileTest, CreatedFileKeepsItsOwnLength) {
  ASSERT_EQ(CreateRecordFile(File, "Q:\\NEW.DAT", 4), 0);
  EXPECT_EQ(RecordCount(File), 0);
  WriteRecord(File, "AAAA");
  WriteRecord(File, "BBBB");
  SeekRecord(File, 0);
  WriteRecord(File, "aaaa");  // in place: no growth
  EXPECT_EQ(RecordCount(File), 2);
  SeekRecord(File, 4);
  WriteRecord(File, "EEEE");  // past the end: a hole of two records
  EXPECT_EQ(RecordCount(File), 5);
  SeekRecord(File, 1);
  TruncateAtPosition(File);
  EXPECT_EQ(RecordCount(File), 1);
  CloseRecordFile(File);
  EXPECT_EQ(Tree.Content("NEW.DAT"), "aaaa");
}

TEST_F(RecordFileTest, LengthAndStampAfterOpenComeFromTheOpen) {
  Tree.File("seen.dat", "123456");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\SEEN.DAT", 1), 0);
  EXPECT_EQ(FileLengthBytes(File), 6);
  char byte;
  ReadRecord(File, &byte);
  Tree.File("seen.dat", "1234567890");  // after a read the file is asked again
  EXPECT_EQ(FileLengthBytes(File), 10);
}

TEST_F(RecordFileTest, OrdinaryFilesAreRegularAndNotHidden) {
  Tree.File("plain.dat", "x");
  Tree.File(".hidden", "x");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\PLAIN.DAT", 1), 0);
  EXPECT_TRUE(IsOrdinaryFile(File));
  ASSERT_EQ(OpenRecordFile(File, "Q:\\.HIDDEN", 1), 0);
  EXPECT_FALSE(IsOrdinaryFile(File));
  CloseRecordFile(File);
  EXPECT_FALSE(IsOrdinaryFile(File));
}

TEST_F(RecordFileTest, RecordCountFollowsOtherWriters) {
  Tree.File("grow.dat", "12345678");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\GROW.DAT", 4), 0);
  EXPECT_EQ(RecordCount(File), 2);
  // Tree.File truncates and rewrites without replacing the inode, so the open descriptor sees the
  // new length: 12 / 4 = 3.
  Tree.File("grow.dat", "123456789012");  // rewritten by another program in place
  EXPECT_EQ(RecordCount(File), 3);
}

TEST_F(RecordFileTest, OpenRefusesWhatDosWouldNotOpenForWriting) {
  Tree.File("locked.dat", "x");
  chmod(Tree.Path("locked.dat").c_str(), 0444);
  Tree.Dir("folder");
  const std::pair<std::string, int> cases[] = {
      {"Q:\\LOCKED.DAT", 5},  // read-only, also when root runs the tests
      {"Q:\\FOLDER", 5},     {"Q:\\MISSING.DAT", 2}, {"Q:\\NOPE\\X.DAT", 3}, {"Z:\\X.DAT", 15},
  };
  unsetenv("ZELK_DRIVE_Z");
  for (const auto& [name, error] : cases) {
    EXPECT_EQ(OpenRecordFile(File, CountedString(name), 1), error) << name;
    EXPECT_FALSE(IsOpen(File)) << name;
  }
}

TEST_F(RecordFileTest, CreateEmptiesAFileInItsExistingCase) {
  Tree.File("listing.fb", "old contents");
  ASSERT_EQ(CreateRecordFile(File, "Q:\\LISTING.FB", 2), 0);
  WriteRecord(File, "ok");
  CloseRecordFile(File);
  // Where the disk tells letter cases apart, a create that did not look for the existing spelling
  // would leave a second file, LISTING.FB, here.
  EXPECT_EQ(Tree.Names(), (std::vector<std::string>{"listing.fb"}));
  EXPECT_EQ(Tree.Content("listing.fb"), "ok");
}

TEST_F(RecordFileTest, CreateMakesANewFileTheLaterLookupsFind) {
  EXPECT_FALSE(ResolveDosPath("Q:\\NEW.$B").Exists);  // now the directory is cached
  ASSERT_EQ(CreateRecordFile(File, "Q:\\NEW     .$B", 1), 0);
  CloseRecordFile(File);
  EXPECT_EQ(Tree.Names(), (std::vector<std::string>{"NEW.$B"}));
  // A directory listing cached before the create lacks the name, so this lookup fails unless the
  // create brings the cache up to date.
  HostPathResult found = ResolveDosPath("q:\\new.$b");
  EXPECT_TRUE(found.Exists);
  EXPECT_EQ(found.Path, Tree.Path("NEW.$B"));
}

TEST_F(RecordFileTest, CreateLeavesAReadOnlyFileAlone) {
  Tree.File("keep.dat", "precious");
  chmod(Tree.Path("keep.dat").c_str(), 0444);
  EXPECT_EQ(CreateRecordFile(File, "Q:\\KEEP.DAT", 1), 5);
  EXPECT_FALSE(IsOpen(File));
  // The contents survive only if the refusal comes before the file is emptied.
  EXPECT_EQ(Tree.Content("keep.dat"), "precious");
}

TEST_F(RecordFileTest, AShortReadEndsTheRunWithError100) {
  Tree.File("short.dat", "ABCDEF");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\SHORT.DAT", 4), 0);
  char record[4];
  ReadRecord(File, record);
  EXPECT_EXIT(ReadRecord(File, record), ::testing::ExitedWithCode(100), "");
  // Position 5 is byte 20, past the 6 in the file, so this read gets nothing at all, where the one
  // above got 2 of its 4 bytes. Both count as short.
  SeekRecord(File, 5);
  EXPECT_EXIT(ReadRecord(File, record), ::testing::ExitedWithCode(100), "");
}

TEST_F(RecordFileTest, MustVariantsEndTheRunWithTheErrorNumber) {
  EXPECT_EXIT(MustOpenRecordFile(File, "Q:\\MISSING.DAT", 1), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(MustCreateRecordFile(File, "Q:\\NOPE\\NEW.DAT", 1), ::testing::ExitedWithCode(3), "");
}

TEST_F(RecordFileTest, AWriteToAFullDiskIsError101) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ScopedEnv dev("ZELK_DRIVE_D", "/dev");
  // Opening the device succeeds and the kernel then refuses the write with "no space left", so
  // error 101 comes from the write itself.
  ASSERT_EQ(OpenRecordFile(File, "D:\\FULL", 4), 0);
  EXPECT_EXIT(WriteRecord(File, "abcd"), ::testing::ExitedWithCode(101), "");
}

TEST_F(RecordFileTest, TimeStampIsLocalTimeInTwoSecondSteps) {
  struct Case {
    const char* Zone;
    time_t When;
    DosDateTime Expected;
  };
  // POSIX zone strings count hours west of UTC, so XYZ-3 is three hours ahead: 23:59:59 on 29
  // February becomes 02:59:59 on 1 March, and the odd second drops to 58.
  const Case cases[] = {
      {"UTC0", 1700000001, {2023, 11, 14, 22, 13, 20}},  // 22:13:21 rounds down
      {"UTC0", 951868799, {2000, 2, 29, 23, 59, 58}},
      {"XYZ-1", 1700000001, {2023, 11, 14, 23, 13, 20}},  // the process's zone counts
      {"XYZ-3", 951868799, {2000, 3, 1, 2, 59, 58}},
  };
  Tree.File("stamp.dat");
  for (const Case& c : cases) {
    ScopedEnv zone("TZ", c.Zone);
    tzset();
    utimbuf times = {c.When, c.When};
    ASSERT_EQ(utime(Tree.Path("stamp.dat").c_str(), &times), 0);
    ASSERT_EQ(OpenRecordFile(File, "Q:\\STAMP.DAT", 1), 0);
    DosDateTime stamp = FileTimeStamp(File);
    CloseRecordFile(File);
    const DosDateTime& e = c.Expected;
    EXPECT_EQ(std::vector<int>({stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, stamp.Second}),
              std::vector<int>({e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second}))
        << c.Zone << " " << c.When;
  }
  // The last ScopedEnv has unset TZ by now, but the C library keeps the old zone until it is told
  // to look again; later tests would inherit it.
  tzset();
}

TEST_F(RecordFileTest, CloseQuietlyClosesAndLeavesAClosedFileAlone) {
  CloseQuietly(File);
  EXPECT_FALSE(IsOpen(File));
  Tree.File("a.dat", "x");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\A.DAT", 1), 0);
  int fd = File.Fd;
  CloseQuietly(File);
  EXPECT_FALSE(IsOpen(File));
  // F_GETFD fails on a closed descriptor, so this shows that the descriptor itself was released,
  // not just that File was marked closed.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

}  // namespace
