#include "runerror/record_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "record_file_fixture.h"
#include "testlib/run_child.h"

namespace {

class RecordRunTest : public RecordFileFixture {};

TEST_F(RecordRunTest, AppendsWholeRunsAndReadsThemBack) {
  Tree.File("data.dat", "AAAABBBB");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\DATA.DAT", 4), 0);
  EXPECT_EQ(AppendRecordRun(File, "CCCCDDDD", 2), 2);
  EXPECT_EQ(AppendRecordRun(File, "EEEE", 1), 4);
  char records[16];
  EXPECT_EQ(ReadRecordRun(File, 1, 4, records), 4);
  EXPECT_EQ(std::string(records, 16), "BBBBCCCCDDDDEEEE");
  EXPECT_EQ(ReadRecordRun(File, 4, 9, records), 1);  // fewer at the end
  EXPECT_EQ(ReadRecordRun(File, 5, 1, records), 0);
  EXPECT_EQ(Tree.Content("data.dat"), "AAAABBBBCCCCDDDDEEEE");
}

// A partial record at the end that no write finishes is no record: the
// appended records take its place and stay records.
TEST_F(RecordRunTest, TornTailIsTakenOver) {
  Tree.File("data.dat", "AAAABB");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\DATA.DAT", 4), 0);
  EXPECT_EQ(AppendRecordRun(File, "CCCC", 1), 1);
  EXPECT_EQ(Tree.Content("data.dat"), "AAAACCCC");
}

TEST_F(RecordRunTest, IdentityChangesWithEveryWrite) {
  Tree.File("data.dat", "AAAA");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\DATA.DAT", 4), 0);
  FileIdentity before = IdentityOf(File);
  EXPECT_EQ(before, IdentityOf(File));
  AppendRecordRun(File, "BBBB", 1);
  FileIdentity after = IdentityOf(File);
  EXPECT_NE(before, after);
  EXPECT_EQ(after.Length, 8);
  EXPECT_EQ(after.Inode, before.Inode);
}

// A write that the disk cuts short (here the file-size limit, which lets
// part of the write through) leaves the file as it was and ends the run
// with the write error.
TEST_F(RecordRunTest, ShortWriteLeavesTheFileWhole) {
  std::string before(1000, 'A');
  Tree.File("data.dat", before);
  ChildResult child = RunInChild(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        RecordFile file;
        if (OpenRecordFile(file, "Q:\\DATA.DAT", 100) != 0) _exit(90);
        struct rlimit limit = {1150, 1150};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string run(300, 'B');
        AppendRecordRun(file, run.data(), 3);
        _exit(91);
      },
      ChildStdout::Pipe, false);
  EXPECT_EQ(child.ExitCode, 101) << child.Output;
  EXPECT_NE(child.Output.find("Runtime error 101: disk write error: Q:\\DATA.DAT"), std::string::npos) << child.Output;
  EXPECT_EQ(Tree.Content("data.dat"), before);
}

}  // namespace
