/*
 * Checks a lock on a DOS-named file that one process holds and others are refused while it lives.
 * LockForRun returns 0 when it gets the lock, LockHeldElsewhere when another process has it, or a
 * DOS error number. Asking is done from a child process, because the refusal concerns a second
 * process.
 */
#include "host/process/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "host/io/dos_error.h"
#include "host/process/system.h"
#include "temp_tree.h"
#include "testlib/run_child.h"

namespace {

class RunLockTest : public ::testing::Test {
 protected:
  TempTree Tree;
  ScopedEnv Drive{"ZELK_DRIVE_Q", Tree.Root};
};

// A child process's answer to LockForRun, as its exit code.
int LockInChild(const char* dosName) {
  // Code 7 means held elsewhere; 8 stands for the other answers, errors included, so the file has
  // to exist for 8 to mean free.
  ChildResult child =
      RunInChild([&] { _exit(LockForRun(dosName) == LockHeldElsewhere ? 7 : 8); }, ChildStdout::Pipe, false);
  return child.ExitCode;
}

}  // namespace

TEST_F(RunLockTest, SecondProcessIsToldTheLockIsHeld) {
  Tree.File("CONFIG.KS", "config");
  EXPECT_EQ(LockInChild("Q:\\CONFIG.KS"), 8);  // free while nobody holds it
  ASSERT_EQ(LockForRun("Q:\\config.ks"), 0);
  EXPECT_EQ(LockInChild("Q:\\CONFIG.KS"), 7);
  // The file is left as it was, and nothing is created beside it.
  EXPECT_EQ(Tree.Content("CONFIG.KS"), "config");
  EXPECT_EQ(Tree.Names(), std::vector<std::string>{"CONFIG.KS"});
}

TEST_F(RunLockTest, KilledHolderLeavesTheLockFree) {
  Tree.File("CONFIG.KS");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    char answer = LockForRun("Q:\\CONFIG.KS") == 0 ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char answer = 0;
  // Blocks until the holder has tried to lock, so the check below cannot run too early.
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(LockInChild("Q:\\CONFIG.KS"), 7);
  kill(holder, SIGKILL);
  // Once the wait returns the holder is gone and the kernel has closed its files.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(LockInChild("Q:\\CONFIG.KS"), 8);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(RunLockTest, MissingFileIsReported) {
  EXPECT_EQ(LockForRun("Q:\\CONFIG.KS"), DosFileNotFound);
  EXPECT_EQ(LockForRun("Q:\\NODIR\\CONFIG.KS"), DosPathNotFound);
}
