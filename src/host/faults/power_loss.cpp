#include "host/faults/power_loss.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/io/fd_io.h"
#include "util/text.h"

namespace {

using FileKey = std::pair<dev_t, ino_t>;

// A length past the end of any file: from the offset to the end.
constexpr int64_t WholeFile = INT64_MAX / 2;

enum class UndoKind { Data, Created, Deleted, Renamed, MadeDirectory, RemovedDirectory };

struct UndoEntry {
  UndoKind Kind = UndoKind::Data;
  // Data: the inode, where its old bytes go back and the length it had.
  FileKey File{};
  int64_t Offset = 0;
  std::string Bytes;
  int64_t OldLength = 0;
  int64_t Length = 0;  // the bytes the change writes from Offset on
  // The others: the name the change made or removed; Renamed: Path became
  // Other; Deleted: Other is the hidden name that keeps the file.
  std::string Path;
  std::string Other;
  mode_t Mode = 0;
  // The directories not flushed since the change (entries other than Data).
  std::vector<FileKey> Waiting;
};

struct UndoLog {
  std::vector<UndoEntry> Entries;
  // One descriptor of each inode that has data in the log, opened afresh so
  // that it shares no offset or flags with the program's own.
  std::map<FileKey, int> Files;
  uint64_t HiddenNames = 0;
  bool NamesKept = false;
  std::string DataKept;     // upper case
  bool NewestKept = false;  // each file's newest unflushed write survives
};

UndoLog Log;

bool KeyOfFd(int fd, FileKey& key, int64_t& length) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  key = {st.st_dev, st.st_ino};
  length = int64_t(st.st_size);
  return true;
}

bool KeyOfPath(const std::string& path, FileKey& key) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  key = {st.st_dev, st.st_ino};
  return true;
}

// The directory a host path's last component is in.
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Own descriptor of the inode an open descriptor is on: a duplicate, not a
// second open, which the system would count as another program holding
// the file (a write lease would then be refused, or broken by the open).
int OwnDescriptor(int fd, const FileKey& key) {
  auto found = Log.Files.find(key);
  if (found != Log.Files.end()) return found->second;
  int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own >= 0) Log.Files[key] = own;
  return own;
}

// True when the file's unflushed data survives the crash (datakept:N:END).
bool DataKeptFor(int fd) {
  if (Log.DataKept.empty()) return false;
  char target[4096];
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(self.c_str(), target, sizeof(target));
  return n > 0 && UpperAscii(std::string_view(target, size_t(n))).ends_with(Log.DataKept);
}

// Keeps the bytes [offset, offset + length) as they are now, and the length.
void KeepData(int fd, int64_t offset, int64_t length) {
  if (DataKeptFor(fd)) return;
  UndoEntry entry;
  int64_t oldLength = 0;
  if (!KeyOfFd(fd, entry.File, oldLength)) return;
  int own = OwnDescriptor(fd, entry.File);
  if (own < 0) return;
  entry.Offset = offset;
  entry.OldLength = oldLength;
  entry.Length = length;
  int64_t end = std::min(offset + length, oldLength);
  if (end > offset) {
    entry.Bytes.resize(size_t(end - offset));
    size_t done = 0;
    ReadAllAt(own, entry.Bytes.data(), entry.Bytes.size(), off_t(offset), done);
    entry.Bytes.resize(done);
  }
  Log.Entries.push_back(std::move(entry));
}

void KeepName(UndoKind kind, const std::string& path, const std::string& other = {}) {
  if (Log.NamesKept) return;
  UndoEntry entry;
  entry.Kind = kind;
  entry.Path = path;
  entry.Other = other;
  FileKey key;
  if (KeyOfPath(ParentOf(path), key)) entry.Waiting.push_back(key);
  if (kind == UndoKind::Renamed && KeyOfPath(ParentOf(other), key) &&
      std::find(entry.Waiting.begin(), entry.Waiting.end(), key) == entry.Waiting.end()) {
    entry.Waiting.push_back(key);
  }
  if (kind == UndoKind::RemovedDirectory) {
    struct stat st;
    entry.Mode = stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0777;
  }
  Log.Entries.push_back(std::move(entry));
}

// A create empties a file that exists (its old bytes are data to keep) or
// makes a name (an entry of its directory).
void KeepCreate(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    KeepName(UndoKind::Created, path);
    return;
  }
  // Opened for writing too: the kept descriptor is a duplicate of this one,
  // and puts the old bytes back through it.
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  KeepData(fd, 0, WholeFile);
  close(fd);
}

std::string HiddenName(const std::string& directory) {
  return directory + "/.zelk-lost." + std::to_string(getpid()) + "." + std::to_string(++Log.HiddenNames);
}

// The file stays reachable under a hidden name until the delete is durable.
void KeepDelete(const std::string& path) {
  if (Log.NamesKept) return;
  std::string hidden = HiddenName(ParentOf(path));
  if (link(path.c_str(), hidden.c_str()) != 0) return;
  KeepName(UndoKind::Deleted, path, hidden);
}

// A directory must be empty to go: the hidden names of files deleted in it
// move up beside it.
void KeepRemoveDirectory(const std::string& path) {
  std::string directory = path;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  for (UndoEntry& entry : Log.Entries) {
    if (entry.Kind != UndoKind::Deleted || ParentOf(entry.Other) != directory) continue;
    std::string moved = HiddenName(ParentOf(path));
    if (rename(entry.Other.c_str(), moved.c_str()) == 0) entry.Other = moved;
  }
  KeepName(UndoKind::RemovedDirectory, path);
}

void CloseUnused() {
  for (auto it = Log.Files.begin(); it != Log.Files.end();) {
    bool used = std::any_of(Log.Entries.begin(), Log.Entries.end(),
                            [&](const UndoEntry& e) { return e.Kind == UndoKind::Data && e.File == it->first; });
    if (used) {
      ++it;
      continue;
    }
    close(it->second);
    it = Log.Files.erase(it);
  }
}

void FileFlushed(int fd) {
  FileKey key;
  int64_t length = 0;
  if (!KeyOfFd(fd, key, length)) return;
  std::erase_if(Log.Entries, [&](const UndoEntry& e) { return e.Kind == UndoKind::Data && e.File == key; });
  CloseUnused();
}

void DirectoryFlushed(const FileKey& key) {
  std::erase_if(Log.Entries, [&](UndoEntry& e) {
    if (e.Kind == UndoKind::Data) return false;
    std::erase(e.Waiting, key);
    if (!e.Waiting.empty()) return false;
    if (e.Kind == UndoKind::Deleted) unlink(e.Other.c_str());
    return true;
  });
}

// What a flush that the system carried out made durable: the file's data,
// or, for a directory, its entries.
void Flushed(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    DirectoryFlushed(FileKey{st.st_dev, st.st_ino});
  } else {
    FileFlushed(fd);
  }
}

// The bytes of a newer write that survives (lastkept): an older change's
// undo leaves them alone.
struct KeptRange {
  int64_t Offset = 0;
  int64_t End = 0;
};

void UndoData(const UndoEntry& entry, const KeptRange* kept) {
  auto own = Log.Files.find(entry.File);
  if (own == Log.Files.end()) return;
  size_t done = 0;
  int64_t from = entry.Offset, to = entry.Offset + int64_t(entry.Bytes.size());
  for (int64_t at = from; at < to;) {
    int64_t end = to;
    if (kept != nullptr && at < kept->End && end > kept->Offset) {
      if (at >= kept->Offset) {
        at = std::min(kept->End, to);
        continue;
      }
      end = kept->Offset;
    }
    WriteAllAt(own->second, entry.Bytes.data() + (at - from), size_t(end - at), off_t(at), done);
    at = end;
  }
  int64_t length = kept != nullptr ? std::max(entry.OldLength, kept->End) : entry.OldLength;
  if (ftruncate(own->second, off_t(length)) != 0) return;
}

void Undo(const UndoEntry& entry, const KeptRange* kept = nullptr) {
  switch (entry.Kind) {
    case UndoKind::Data:
      UndoData(entry, kept);
      return;
    case UndoKind::Created:
      unlink(entry.Path.c_str());
      return;
    case UndoKind::Deleted: {
      struct stat st;
      if (lstat(entry.Path.c_str(), &st) == 0) unlink(entry.Other.c_str());
      else rename(entry.Other.c_str(), entry.Path.c_str());
      return;
    }
    case UndoKind::Renamed:
      rename(entry.Other.c_str(), entry.Path.c_str());
      return;
    case UndoKind::MadeDirectory: {
      std::error_code ignored;
      std::filesystem::remove_all(entry.Path, ignored);
      return;
    }
    case UndoKind::RemovedDirectory:
      mkdir(entry.Path.c_str(), entry.Mode);
      return;
  }
}

}  // namespace

void PowerLossKeeps(bool namesKept, const std::string& dataKept, bool newestKept) {
  Log.NamesKept = namesKept;
  Log.DataKept = UpperAscii(dataKept);
  Log.NewestKept = newestKept;
}

void PowerLossNote(const FaultChange& change) {
  switch (change.Kind) {
    case FaultChangeKind::Write:
      KeepData(change.Fd, change.Offset, change.Length);
      return;
    case FaultChangeKind::Append: {
      struct stat st;
      if (fstat(change.Fd, &st) == 0) KeepData(change.Fd, int64_t(st.st_size), change.Length);
      return;
    }
    case FaultChangeKind::Truncate:
      KeepData(change.Fd, change.Offset, WholeFile);
      return;
    case FaultChangeKind::Flush:
      return;  // durable only once the system's call is made (fsync below)
    case FaultChangeKind::Create:
      KeepCreate(change.Path);
      return;
    case FaultChangeKind::Delete:
      KeepDelete(change.Path);
      return;
    case FaultChangeKind::Rename: {
      struct stat st;
      if (lstat(change.NewPath, &st) == 0) KeepDelete(change.NewPath);  // replaced: comes back
      KeepName(UndoKind::Renamed, change.Path, change.NewPath);
      return;
    }
    case FaultChangeKind::MakeDirectory:
      KeepName(UndoKind::MadeDirectory, change.Path);
      return;
    case FaultChangeKind::RemoveDirectory:
      KeepRemoveDirectory(change.Path);
      return;
    case FaultChangeKind::FlushDirectory:
      return;  // the same
  }
}

void PowerLossCrash() {
  // lastkept: the disk wrote each file's newest write first, and lost the
  // older ones it had not written yet.
  std::map<FileKey, KeptRange> kept;
  std::map<FileKey, size_t> newest;
  if (Log.NewestKept) {
    for (size_t k = 0; k < Log.Entries.size(); ++k) {
      const UndoEntry& e = Log.Entries[k];
      if (e.Kind != UndoKind::Data) continue;
      newest[e.File] = k;
      kept[e.File] = KeptRange{e.Offset, e.Offset + e.Length};
    }
  }
  // And the newest change of each directory's entries: an older create
  // whose directory was not flushed can be lost while a later one stays.
  std::map<FileKey, size_t> newestName;
  if (Log.NewestKept) {
    for (size_t k = 0; k < Log.Entries.size(); ++k) {
      const UndoEntry& e = Log.Entries[k];
      if (e.Kind == UndoKind::Data) continue;
      for (const FileKey& directory : e.Waiting) newestName[directory] = k;
    }
  }
  auto keptName = [&](const UndoEntry& e, size_t k) {
    if (!Log.NewestKept || e.Kind == UndoKind::Data || e.Waiting.empty()) return false;
    return std::all_of(e.Waiting.begin(), e.Waiting.end(), [&](const FileKey& d) {
      auto found = newestName.find(d);
      return found != newestName.end() && found->second == k;
    });
  };
  for (size_t k = Log.Entries.size(); k-- > 0;) {
    const UndoEntry& e = Log.Entries[k];
    auto found = newest.find(e.File);
    bool isNewest = e.Kind == UndoKind::Data && found != newest.end() && found->second == k;
    if (isNewest) continue;
    if (keptName(e, k)) {
      if (e.Kind == UndoKind::Deleted) unlink(e.Other.c_str());  // the delete stays: its keeper goes
      continue;
    }
    const KeptRange* range = e.Kind == UndoKind::Data && found != newest.end() ? &kept[e.File] : nullptr;
    Undo(e, range);
  }
  kill(getpid(), SIGKILL);
  _exit(137);  // not reached: SIGKILL cannot be caught
}

void PowerLossForget() {
  for (const UndoEntry& entry : Log.Entries) {
    if (entry.Kind == UndoKind::Deleted) unlink(entry.Other.c_str());
  }
  Log.Entries.clear();
  CloseUnused();
}

size_t PowerLossPending() { return Log.Entries.size(); }

// The flush calls of the whole program, seen here so that what counts as
// durable is what the system was asked to make durable, not what the code
// says it did: a flush the code notes but never makes loses its data at the
// crash, as it would on a real machine. Only the crash tests' builds link
// this file.
extern "C" int fsync(int fd) {
  int result = int(syscall(SYS_fsync, fd));
  if (result == 0) Flushed(fd);
  return result;
}

extern "C" int fdatasync(int fd) {
  int result = int(syscall(SYS_fdatasync, fd));
  if (result == 0) Flushed(fd);
  return result;
}
