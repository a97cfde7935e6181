#include "host/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "host/faults/dry_run_overlay.h"
#include "host/files/disk_change.h"
#include "host/io/dos_attributes.h"
#include "host/io/dos_error.h"
#include "host/io/fd_io.h"
#include "host/names/dir_cache.h"
#include "host/names/dos_path.h"
#include "host/process/system.h"

namespace {

void Attach(RecordFile& file, int fd, const CountedString& dosName, uint32_t recordSize, const std::string& hostPath) {
  file.Fd = fd;
  file.RecordSize = recordSize == 0 ? 1 : recordSize;
  file.Position = 0;
  file.DosName = dosName;
  file.HostPath = hostPath;
  file.Created = false;
  file.Ordinary = false;
  file.OpenStatFresh = false;
}

// Names starting with a dot are hidden files on the host.
bool IsHiddenName(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return start < hostPath.size() && hostPath[start] == '.';
}

off_t ByteOffset(const RecordFile& file) { return off_t(file.Position) * off_t(file.RecordSize); }

int StatOf(RecordFile& file, struct stat& st) { return fstat(file.Fd, &st) != 0 ? DosErrorFromErrno(errno) : DosOk; }

// Opens an existing file for reading and writing. When the name that the
// directory cache gave is gone (another program renamed or deleted the
// file), the cache looks again and the open is tried once more; so the
// first look may trust notices a moment old.
int OpenExisting(const CountedString& dosName, HostPathResult& host, int& fd, int extraFlags = 0) {
  for (int attempt = 0;; ++attempt) {
    host = ResolveDosPath(dosName, attempt == 0 ? NoticeAge::Recent : NoticeAge::Now);
    if (host.Error != 0) return host.Error;
    if (!host.Exists) return DosFileNotFound;
    // A dry run's copy is the program's own, reached through a link of /proc.
    const std::string& path = OverlaidOpenPath(host.Path);
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (&path == &host.Path ? extraFlags : extraFlags & ~O_NOFOLLOW));
    if (fd >= 0) return DosOk;
    int err = errno;
    // A symbolic link where O_NOFOLLOW was asked for is not the file.
    if (err == ELOOP && (extraFlags & O_NOFOLLOW) != 0) return DosAccessDenied;
    if (err != ENOENT || attempt > 0) return err == EISDIR ? DosAccessDenied : DosErrorFromErrno(err);
    NoteNameMissing(host.Path);
  }
}

// An opened file with what its open's own look at it found, so that the
// checks after the open need no further status call.
void AttachOpened(RecordFile& file, int fd, const CountedString& dosName, uint32_t recordSize,
                  const std::string& hostPath, const struct stat& st) {
  Attach(file, fd, dosName, recordSize, hostPath);
  file.OpenStatFresh = true;
  file.Ordinary = S_ISREG(st.st_mode) && !IsHiddenName(hostPath);
  file.KnownLength = st.st_size;
  file.OpenedMtime = st.st_mtim.tv_sec;
}

// A file the program has just created: no other program knows of it yet,
// so its length is what the program writes.
void AttachCreated(RecordFile& file, int fd, const CountedString& dosName, uint32_t recordSize,
                   const std::string& hostPath) {
  Attach(file, fd, dosName, recordSize, hostPath);
  OverlayNoteOpen(fd, hostPath);
  file.Created = true;
  file.Ordinary = !IsHiddenName(hostPath);
  file.KnownLength = 0;
}

}  // namespace

namespace {

int OpenForWriting(RecordFile& file, const CountedString& dosName, uint32_t recordSize, int extraFlags) {
  CloseQuietly(file);
  HostPathResult host;
  int fd = -1;
  if (int err = OpenExisting(dosName, host, fd, extraFlags)) return err;
  // Root may open a file without write bits; DOS refuses it to everyone.
  struct stat st;
  int refusal = fstat(fd, &st) != 0 ? DosErrorFromErrno(errno) : RefusalOf(st);
  if (refusal == 0 && (extraFlags & O_NOFOLLOW) != 0 && !S_ISREG(st.st_mode)) refusal = DosAccessDenied;
  if (refusal != 0) {
    close(fd);
    return refusal;
  }
  AttachOpened(file, fd, dosName, recordSize, host.Path, st);
  OverlayNoteOpen(fd, host.Path);
  return DosOk;
}

}  // namespace

int OpenRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  return OpenForWriting(file, dosName, recordSize, 0);
}

int OpenOwnRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  return OpenForWriting(file, dosName, recordSize, O_NOFOLLOW | O_NONBLOCK);
}

int OpenRecordFileForReading(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  CloseQuietly(file);
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  int fd = open(OverlaidOpenPath(host.Path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  int refusal = fstat(fd, &st) != 0 ? DosErrorFromErrno(errno) : S_ISDIR(st.st_mode) ? DosAccessDenied : DosOk;
  if (refusal != 0) {
    close(fd);
    return refusal;
  }
  AttachOpened(file, fd, dosName, recordSize, host.Path, st);
  return DosOk;
}

int CreateRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  CloseQuietly(file);
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  struct stat st;
  // Checked before opening, since the open would already empty the file.
  if (host.Exists && OverlaidStat(host.Path, st) == 0 && RefusalOf(st) != 0) return DosAccessDenied;
  int fd = -1;
  if (int err = ChangeEntry({.Kind = EntryChange::Create, .Path = host.Path, .Existed = host.Exists}, fd)) return err;
  AttachCreated(file, fd, dosName, recordSize, host.Path);
  return DosOk;
}

int CreateNewRecordFile(RecordFile& file, const CountedString& dosName, uint32_t recordSize) {
  CloseQuietly(file);
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  // Anything under the name in any letter case, a link that leads nowhere
  // included, is in the way.
  if (host.Exists) return DosAccessDenied;
  int fd = -1;
  if (int err = ChangeEntry({.Kind = EntryChange::CreateNew, .Path = host.Path}, fd)) return err;
  AttachCreated(file, fd, dosName, recordSize, host.Path);
  return DosOk;
}

int TryReserveSpace(RecordFile& file, int64_t bytes) {
  if (bytes <= 0) return DosOk;
  return ChangeData({.Kind = DataChange::Reserve, .Fd = file.Fd, .HostPath = file.HostPath, .Offset = bytes});
}

bool IsOpen(const RecordFile& file) { return file.Fd >= 0; }

bool IsOrdinaryFile(const RecordFile& file) { return IsOpen(file) && file.Ordinary; }

void SeekRecord(RecordFile& file, int64_t record) { file.Position = record; }

int TryReadRecord(RecordFile& file, void* record) {
  char* bytes = static_cast<char*>(record);
  size_t done = 0;
  if (int err = ReadAllAt(file.Fd, bytes, file.RecordSize, ByteOffset(file), done)) return DosErrorFromErrno(err);
  if (done < file.RecordSize) return DosReadError;  // the file ends inside the record
  file.OpenStatFresh = false;
  ++file.Position;
  return DosOk;
}

int TryWriteRecord(RecordFile& file, const void* record) { return TryWriteRecordsAt(file, file.Position, 1, record); }

int TryWriteRecordsAt(RecordFile& file, int64_t first, int64_t count, const void* records) {
  if (count <= 0) return DosOk;
  int64_t offset = first * int64_t(file.RecordSize);
  if (int err = TryWriteBytesAt(file, offset, records, size_t(count) * file.RecordSize)) return err;
  file.Position = first + count;
  return DosOk;
}

int TryWriteBytesAt(RecordFile& file, int64_t offset, const void* bytes, size_t size) {
  if (size == 0) return DosOk;
  if (int err = ChangeData({.Kind = DataChange::Write,
                            .Fd = file.Fd,
                            .HostPath = file.HostPath,
                            .Offset = offset,
                            .Bytes = static_cast<const char*>(bytes),
                            .Size = size})) {
    return err;
  }
  file.OpenStatFresh = false;
  if (file.Created && offset + int64_t(size) > file.KnownLength) file.KnownLength = offset + int64_t(size);
  return DosOk;
}

int TryFlushRecordFile(RecordFile& file) {
  return ChangeData({.Kind = DataChange::Flush, .Fd = file.Fd, .HostPath = file.HostPath});
}

int TryFlushDirectoryOf(RecordFile& file) {
  return ChangeData({.Kind = DataChange::FlushDirectory, .Fd = file.Fd, .HostPath = file.HostPath});
}

// Taken afresh, as other programs may write the file, unless the program
// created the file itself.
int TryRecordCount(RecordFile& file, int64_t& count) {
  int64_t length = file.KnownLength;
  if (!file.Created) {
    struct stat st;
    if (int err = StatOf(file, st)) return err;
    length = st.st_size;
  }
  count = length / file.RecordSize;
  return DosOk;
}

// Right after the open, the open's own look at the file answers.
int TryFileLengthBytes(RecordFile& file, int64_t& bytes) {
  if (file.Created || file.OpenStatFresh) {
    bytes = file.KnownLength;
    return DosOk;
  }
  struct stat st;
  if (int err = StatOf(file, st)) return err;
  bytes = st.st_size;
  return DosOk;
}

int TryTruncateAtPosition(RecordFile& file) {
  if (int err = ChangeData(
          {.Kind = DataChange::Truncate, .Fd = file.Fd, .HostPath = file.HostPath, .Offset = ByteOffset(file)})) {
    return err;
  }
  file.OpenStatFresh = false;
  if (file.Created) file.KnownLength = int64_t(ByteOffset(file));
  return DosOk;
}

int TryCloseRecordFile(RecordFile& file) {
  int fd = file.Fd;
  file.Fd = -1;
  OverlayNoteClose(fd);
  return close(fd) != 0 && errno != EINTR ? DosWriteErrorFromErrno(errno) : DosOk;
}

void CloseQuietly(RecordFile& file) {
  if (file.Fd < 0) return;
  OverlayNoteClose(file.Fd);
  close(file.Fd);
  file.Fd = -1;
}

int TryFileTimeStamp(RecordFile& file, DosDateTime& stamp) {
  time_t mtime = time_t(file.OpenedMtime);
  if (!file.OpenStatFresh) {
    struct stat st;
    if (int err = StatOf(file, st)) return err;
    mtime = st.st_mtim.tv_sec;
  }
  stamp = LocalDateTime(mtime);
  stamp.Second = uint16_t(stamp.Second & ~1);  // a directory entry keeps two-second steps
  return DosOk;
}
