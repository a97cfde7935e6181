// The write lease the commit takes before it looks at a file and cuts it.
#include "host/files/file_lease.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "record_file_fixture.h"
#include "runerror/record_io.h"

namespace {

class FileLeaseTest : public RecordFileFixture {};

// Another open anywhere refuses the lease; while it is held, another
// program's open waits for it, so its write comes after the cut.
TEST_F(FileLeaseTest, NoOneCanWriteBetweenALookAndACutUnderTheLease) {
  Tree.File("data.dat", "AAAABBBB");
  ASSERT_EQ(OpenRecordFile(File, "Q:\\DATA.DAT", 4), 0);
  std::string path = Tree.Path("data.dat");
  int other = ::open(path.c_str(), O_RDONLY);
  EXPECT_FALSE(TakeWriteLease(File));
  ::close(other);
  ASSERT_TRUE(TakeWriteLease(File));
  pid_t writer = ::fork();
  if (writer == 0) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    _exit(fd >= 0 && ::write(fd, "CCCC", 4) == 4 ? 0 : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(IdentityOf(File).Length, 8);  // the writer waits
  SeekRecord(File, 1);
  TruncateAtPosition(File);
  ReleaseWriteLease(File);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Tree.Content("data.dat"), "AAAACCCC");
}

}  // namespace
