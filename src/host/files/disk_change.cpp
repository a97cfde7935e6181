#include "host/files/disk_change.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/faults/dry_run_overlay.h"
#include "host/faults/fault_injection.h"
#include "host/io/dos_error.h"
#include "host/io/fd_io.h"
#include "host/names/dir_cache.h"

namespace {

// Renames without replacing an existing target; where the file system has
// no such rename, the target was checked just before.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

FaultChange FaultOf(const EntryChangeOf& change) {
  const char* path = change.Path.c_str();
  switch (change.Kind) {
    case EntryChange::Create:
    case EntryChange::CreateNew:
      return {.Kind = FaultChangeKind::Create, .Path = path};
    case EntryChange::Delete:
      return {.Kind = FaultChangeKind::Delete, .Path = path};
    case EntryChange::Rename:
      return {.Kind = FaultChangeKind::Rename, .Path = path, .NewPath = change.NewPath->c_str()};
    case EntryChange::MakeDirectory:
      return {.Kind = FaultChangeKind::MakeDirectory, .Path = path};
    case EntryChange::RemoveDirectory:
      return {.Kind = FaultChangeKind::RemoveDirectory, .Path = path};
  }
  return {};
}

// In a dry run the overlay takes a change of a file's entry; true when it
// has taken this one, with its result in err.
bool OverlayTakes(const EntryChangeOf& change, int& fd, int& err) {
  switch (change.Kind) {
    case EntryChange::Create:
    case EntryChange::CreateNew:
      err = OverlayCreate(change.Path, fd);
      return true;
    case EntryChange::Delete:
      err = OverlayDelete(change.Path);
      return true;
    case EntryChange::Rename:
      err = OverlayRename(change.Path, *change.NewPath);
      return true;
    case EntryChange::MakeDirectory:
    case EntryChange::RemoveDirectory:
      return false;
  }
  return false;
}

// The directory cache is told before and after, so that it takes the
// program's own change in without reading the directory again. A file
// emptied keeps its entry.
void NoteComing(const EntryChangeOf& change) {
  if (change.Kind == EntryChange::Create && change.Existed) return;
  NoteChangeComing(change.Path);
  if (change.Kind == EntryChange::Rename) NoteChangeComing(*change.NewPath);
}

void NoteDone(const EntryChangeOf& change) {
  switch (change.Kind) {
    case EntryChange::Create:
      if (!change.Existed) NoteFileCreated(change.Path);
      return;
    case EntryChange::CreateNew:
    case EntryChange::MakeDirectory:
      NoteFileCreated(change.Path);
      return;
    case EntryChange::Delete:
    case EntryChange::RemoveDirectory:
      NoteFileDeleted(change.Path);
      return;
    case EntryChange::Rename:
      NoteFileDeleted(change.Path);
      NoteFileCreated(*change.NewPath);
      return;
  }
}

// The system call, and what DOS makes of its failure.
int EntrySystemCall(const EntryChangeOf& change, int& fd) {
  const char* path = change.Path.c_str();
  switch (change.Kind) {
    case EntryChange::Create:
      fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd >= 0) return DosOk;
      return errno == EISDIR ? DosAccessDenied : DosErrorFromErrno(errno, errno == ENOENT);
    case EntryChange::CreateNew:
      fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) return DosOk;
      if (errno == EEXIST || errno == ELOOP || errno == EISDIR) return DosAccessDenied;
      return DosErrorFromErrno(errno, errno == ENOENT);
    case EntryChange::Delete:
      return unlink(path) == 0 ? DosOk : DosErrorFromErrno(errno);
    case EntryChange::Rename:
      if (int err = RenameNoReplace(change.Path, *change.NewPath)) return DosErrorFromErrno(err);
      return DosOk;
    case EntryChange::MakeDirectory:
      return mkdir(path, 0777) == 0 ? DosOk : DosErrorFromErrno(errno, errno == ENOENT);
    case EntryChange::RemoveDirectory:
      return rmdir(path) == 0 ? DosOk : DosErrorFromErrno(errno, true);
  }
  return DosAccessDenied;
}

FaultChange FaultOf(const DataChangeOf& change, const std::string& directory) {
  switch (change.Kind) {
    case DataChange::Write:
      return {.Kind = FaultChangeKind::Write, .Fd = change.Fd, .Offset = change.Offset, .Length = int64_t(change.Size)};
    case DataChange::Truncate:
      return {.Kind = FaultChangeKind::Truncate, .Fd = change.Fd, .Offset = change.Offset};
    // Nothing a reader sees changes (the same bytes, the same length): for
    // a power loss there is nothing to take back.
    case DataChange::Reserve:
      return {.Kind = FaultChangeKind::Write, .Fd = change.Fd, .Offset = 0, .Length = 0};
    case DataChange::Flush:
      return {.Kind = FaultChangeKind::Flush, .Fd = change.Fd};
    case DataChange::FlushDirectory:
      return {.Kind = FaultChangeKind::FlushDirectory, .Path = directory.c_str()};
  }
  return {};
}

// In a dry run: the file's copy, and the room the change takes weighed
// against what the run has added on the BBS's disk (the copies lie on
// another). A reservation ends there: the copy needs none.
int OverlayBefore(const DataChangeOf& change) {
  switch (change.Kind) {
    case DataChange::Write:
      if (int err = OverlayCopyUp(change.HostPath)) return err;
      return OverlayRoomFor(change.HostPath, change.Offset + int64_t(change.Size));
    case DataChange::Truncate:
      return OverlayCopyUp(change.HostPath);
    case DataChange::Reserve:
      return OverlayRoomFor(change.HostPath, change.Offset);
    case DataChange::Flush:
    case DataChange::FlushDirectory:
      return DosOk;
  }
  return DosOk;
}

int FlushDirectoryCall(const std::string& directory) {
  bool opened = false;
  int err = FsyncDirectory(directory, opened);
  if (!opened) return DosErrorFromErrno(err);
  // Some file systems do not flush directories; their entries are then as
  // durable as they get.
  if (err != 0 && err != EINVAL && err != EBADF) return DosWriteErrorFromErrno(err);
  return DosOk;
}

int DataSystemCall(const DataChangeOf& change, const std::string& directory) {
  switch (change.Kind) {
    case DataChange::Write: {
      size_t done = 0;
      int err = WriteAllAt(change.Fd, change.Bytes, change.Size, off_t(change.Offset), done);
      return err == 0 ? DosOk : DosWriteErrorFromErrno(err);
    }
    case DataChange::Truncate:
      return ftruncate(change.Fd, off_t(change.Offset)) == 0 ? DosOk : DosWriteErrorFromErrno(errno);
    case DataChange::Reserve:
      if (fallocate(change.Fd, FALLOC_FL_KEEP_SIZE, 0, off_t(change.Offset)) == 0) return DosOk;
      // A file system that cannot reserve ahead has nothing to reserve against.
      return errno == EOPNOTSUPP || errno == ENOSYS ? DosOk : DosWriteErrorFromErrno(errno);
    case DataChange::Flush:
      return fsync(change.Fd) == 0 ? DosOk : DosWriteErrorFromErrno(errno);
    case DataChange::FlushDirectory:
      return FlushDirectoryCall(directory);
  }
  return DosWriteError;
}

}  // namespace

int ChangeEntry(const EntryChangeOf& change, int& fd) {
  fd = -1;
  if (int injected = FaultCheck(FaultOf(change))) return injected;
  if (int err = 0; OverlayOn && OverlayTakes(change, fd, err)) return err;
  NoteComing(change);
  if (int err = EntrySystemCall(change, fd)) return err;
  NoteDone(change);
  return DosOk;
}

int ChangeData(const DataChangeOf& change) {
  std::string directory;
  if (change.Kind == DataChange::FlushDirectory) directory = HostDirectoryOf(change.HostPath);
  if (int injected = FaultCheck(FaultOf(change, directory))) return injected;
  if (OverlayOn) {
    int err = OverlayBefore(change);
    if (err != 0 || change.Kind == DataChange::Reserve) return err;
  }
  return DataSystemCall(change, directory);
}

int BeginAppend(int fd, const std::string& hostPath, int64_t size) {
  if (int injected = FaultCheck({.Kind = FaultChangeKind::Append, .Fd = fd, .Length = size})) return injected;
  if (!OverlayOn) return DosOk;
  if (int err = OverlayCopyUp(hostPath)) return err;
  struct stat st;
  if (fstat(fd, &st) != 0) return DosErrorFromErrno(errno);
  return OverlayRoomFor(hostPath, int64_t(st.st_size) + size);
}
