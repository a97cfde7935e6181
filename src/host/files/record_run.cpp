#include "host/files/record_run.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "host/faults/fault_injection.h"
#include "host/files/disk_change.h"
#include "host/io/dos_error.h"
#include "host/io/fd_io.h"

namespace {

// One appending write of the whole; the file offset ends after it. Where
// the system has no appending flag for a single write, the file's own
// append mode is switched on around it.
int AppendOnce(int fd, const char* bytes, size_t size, ssize_t& n) {
#ifdef RWF_APPEND
  struct iovec piece = {const_cast<char*>(bytes), size};
  n = pwritev2(fd, &piece, 1, -1, RWF_APPEND);
  if (n >= 0 || (errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS)) return n < 0 ? errno : 0;
#endif
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_APPEND) != 0) return errno;
  n = write(fd, bytes, size);
  int err = n < 0 ? errno : 0;
  fcntl(fd, F_SETFL, flags);
  return err;
}

int AppendAll(int fd, const char* bytes, size_t size, size_t& done) {
  done = 0;
  while (done < size) {
    ssize_t n = 0;
    int err = AppendOnce(fd, bytes + done, size - done, n);
    if (err == EINTR) continue;
    if (err != 0) return err;
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  return 0;
}

// Takes back the bytes of an append, but only while they are still the end
// of the file: a record another program appended after them must not be
// cut. True when they were taken back.
bool UndoPartialAppend(RecordFile& file, off_t start, off_t end) {
  struct stat st;
  if (end <= start || fstat(file.Fd, &st) != 0 || st.st_size != end) return false;
  return ftruncate(file.Fd, start) == 0;
}

}  // namespace

int TryReadRecordRun(RecordFile& file, int64_t first, int64_t count, void* records, int64_t& read) {
  read = 0;
  if (first < 0 || count <= 0) return DosOk;
  char* bytes = static_cast<char*>(records);
  size_t want = size_t(count) * file.RecordSize;
  off_t offset = off_t(first) * off_t(file.RecordSize);
  size_t done = 0;
  if (int err = ReadAllAt(file.Fd, bytes, want, offset, done)) return DosErrorFromErrno(err);
  file.OpenStatFresh = false;
  read = int64_t(done / file.RecordSize);
  return DosOk;
}

int TryAppendRecordRun(RecordFile& file, const void* records, int64_t count, int64_t& firstRecord) {
  const char* bytes = static_cast<const char*>(records);
  size_t size = size_t(count) * file.RecordSize;
  if (int err = BeginAppend(file.Fd, file.HostPath, int64_t(size))) return err;
  file.OpenStatFresh = false;
  // The system puts an appending write at the end as it is then, in one
  // piece and after any other appending write under way; the offset
  // afterwards tells where it went. (A look at the length first would not
  // do: it may show another program's record half copied.)
  size_t done = 0;
  int err = AppendAll(file.Fd, bytes, size, done);
  off_t end = lseek(file.Fd, 0, SEEK_CUR);
  if (end < 0) return DosErrorFromErrno(errno);
  off_t start = end - off_t(done);
  if (err == 0 && start % off_t(file.RecordSize) != 0) {
    // The file ended in a partial record that no write will finish (a torn
    // write): the records take its place, as an append at the record count
    // does, so that they stay records to every reader.
    if (UndoPartialAppend(file, start, end)) {
      start = start / off_t(file.RecordSize) * off_t(file.RecordSize);
      FaultNote({.Kind = FaultChangeKind::Write, .Fd = file.Fd, .Offset = start, .Length = int64_t(size)});
      err = WriteAllAt(file.Fd, bytes, size, start, done);
    }
  }
  if (err != 0) {
    UndoPartialAppend(file, start, start + off_t(done));
    return DosWriteErrorFromErrno(err);
  }
  int64_t last = int64_t(start) + int64_t(size);
  if (file.Created && last > file.KnownLength) file.KnownLength = last;
  file.Position = last / file.RecordSize;
  firstRecord = int64_t(start) / file.RecordSize;
  file.Appended.emplace_back(firstRecord, count);
  return DosOk;
}

int TryIdentityOf(RecordFile& file, FileIdentity& id) {
  struct stat st;
  if (fstat(file.Fd, &st) != 0) return DosErrorFromErrno(errno);
  id = FileIdentity();
  id.Device = uint64_t(st.st_dev);
  id.Inode = uint64_t(st.st_ino);
  id.Length = int64_t(st.st_size);
  id.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ChangedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return DosOk;
}

int TryBirthOf(RecordFile& file, uint64_t& born) {
  born = 0;
  struct statx sx {};
  if (statx(file.Fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0) {
    born = uint64_t(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec;
  }
  // Where the file system has no generation the call fails, and the birth
  // time alone tells.
  unsigned int generation = 0;
  if (ioctl(file.Fd, FS_IOC_GETVERSION, &generation) == 0) born ^= uint64_t(generation) * 0x9E3779B97F4A7C15u;
  return DosOk;
}

int TryAppendBlankRun(RecordFile& file, int64_t count, int64_t& firstRecord) {
  struct stat st;
  if (fstat(file.Fd, &st) != 0) return DosErrorFromErrno(errno);
  if (st.st_size % off_t(file.RecordSize) != 0) return DosLockViolation;
  firstRecord = int64_t(st.st_size) / file.RecordSize;
  if (count <= 0) return DosOk;
  off_t size = off_t(count) * off_t(file.RecordSize);
  if (int err = BeginAppend(file.Fd, file.HostPath, int64_t(size))) return err;
  file.OpenStatFresh = false;
  // The file's length moves to the new end in one step, so that another
  // program that looks at the length sees the old end or the new one, never
  // a point inside the run; where the file system cannot reserve, the
  // length is set alone.
  if (fallocate(file.Fd, 0, st.st_size, size) != 0) {
    if (errno != EOPNOTSUPP && errno != ENOSYS) return DosWriteErrorFromErrno(errno);
    if (ftruncate(file.Fd, st.st_size + size) != 0) return DosWriteErrorFromErrno(errno);
  }
  int64_t end = int64_t(st.st_size + size);
  if (file.Created && end > file.KnownLength) file.KnownLength = end;
  return DosOk;
}

int TrySecondsSinceChange(RecordFile& file, int64_t& seconds) {
  struct stat st;
  if (fstat(file.Fd, &st) != 0) return DosErrorFromErrno(errno);
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  seconds = int64_t(now.tv_sec) - int64_t(st.st_mtim.tv_sec);
  return DosOk;
}
