#include "host/faults/dry_run_overlay.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "host/io/dos_error.h"
#include "host/io/fd_io.h"
#include "host/io/temporary_base.h"
#include "util/name_match.h"
#include "util/text.h"

bool OverlayOn = false;

namespace {

struct OverlayState {
  std::string TempDirectory;
  // Host path to the descriptor that keeps its copy, and the path that opens it.
  std::unordered_map<std::string, int> Copies;
  std::unordered_map<std::string, std::string> OpenPaths;
  // Host paths the run deleted while the file is still on disk.
  std::unordered_set<std::string> Gone;
  // Per directory, the names that exist only as copies (created by the run).
  std::map<std::string, std::set<std::string>> Added;
  // The descriptors open for reading and writing, with their host paths.
  std::vector<std::pair<int, std::string>> Open;
  // Room on the disks the real files lie on: what each copy's file was
  // there when copied (0 for one the run made), the bytes it has grown by
  // since, and their sum per disk (the room the real run would take).
  std::unordered_map<std::string, int64_t> Original;
  std::unordered_map<std::string, int64_t> Grown;
  std::map<dev_t, int64_t> GrownOn;
  std::unordered_map<std::string, dev_t> DiskOf;
};

OverlayState Overlay;

void SplitHostPath(const std::string& hostPath, std::string& directory, std::string& name) {
  size_t slash = hostPath.rfind('/');
  directory = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
  name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

bool OnDisk(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

void NoteAdded(const std::string& hostPath, bool added) {
  std::string directory, name;
  SplitHostPath(hostPath, directory, name);
  if (added) {
    Overlay.Added[directory].insert(name);
  } else if (auto it = Overlay.Added.find(directory); it != Overlay.Added.end()) {
    it->second.erase(name);
  }
}

// What the real change would meet in the file's directory: a file is made,
// deleted or renamed there only by a user who may write and enter it. The
// dry run fails where the real run would, with the same DOS error and
// errno, so that it ends, and reports, as that run would.
int RealChangeRefusal(const std::string& hostPath) {
  std::string directory, name;
  SplitHostPath(hostPath, directory, name);
  if (directory.empty()) directory = ".";
  return access(directory.c_str(), W_OK | X_OK) == 0 ? DosOk : DosErrorFromErrno(errno);
}

// The same for a file made anew: an existing one on disk is emptied
// through an open for writing, which its own permissions decide.
int RealCreateRefusal(const std::string& hostPath) {
  if (Overlay.Gone.count(hostPath) == 0 && OnDisk(hostPath)) {
    return access(hostPath.c_str(), W_OK) == 0 ? DosOk : DosErrorFromErrno(errno);
  }
  return RealChangeRefusal(hostPath);
}

// A copy without a name: a kill leaves nothing of it.
int MakeCopyFile(mode_t mode) {
  const char* directory = Overlay.TempDirectory.c_str();
  int fd = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = Overlay.TempDirectory + "/zelk-dry-run-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  unlink(name.c_str());
  fchmod(fd, mode);
  return fd;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A descriptor of its own (own offset) on a copy.
int OpenCopy(const std::string& hostPath) { return open(Overlay.OpenPaths.at(hostPath).c_str(), O_RDWR | O_CLOEXEC); }

void KeepCopy(const std::string& hostPath, int kept) {
  Overlay.Copies[hostPath] = kept;
  Overlay.OpenPaths[hostPath] = ProcPath(kept);
}

// The disk a host file's directory is on, once per directory.
bool DiskOfDirectory(const std::string& directory, dev_t& disk) {
  auto it = Overlay.DiskOf.find(directory);
  if (it != Overlay.DiskOf.end()) {
    disk = it->second;
    return true;
  }
  struct stat st;
  if (stat(directory.empty() ? "." : directory.c_str(), &st) != 0) return false;
  disk = st.st_dev;
  Overlay.DiskOf[directory] = disk;
  return true;
}

// Gives back what a copy had grown by on its disk (a file deleted, or
// moved to another name).
void ForgetGrowth(const std::string& hostPath) {
  auto it = Overlay.Grown.find(hostPath);
  if (it == Overlay.Grown.end()) return;
  std::string directory, name;
  SplitHostPath(hostPath, directory, name);
  dev_t disk;
  if (DiskOfDirectory(directory, disk)) Overlay.GrownOn[disk] -= it->second;
  Overlay.Grown.erase(it);
}

void DropCopy(const std::string& hostPath) {
  auto it = Overlay.Copies.find(hostPath);
  if (it == Overlay.Copies.end()) return;
  ForgetGrowth(hostPath);
  Overlay.Original.erase(hostPath);
  close(it->second);
  Overlay.Copies.erase(it);
  Overlay.OpenPaths.erase(hostPath);
}

// Every descriptor open on the file now reads and writes the copy, under
// the same number.
int MoveDescriptors(const std::string& hostPath) {
  for (const auto& [fd, path] : Overlay.Open) {
    if (path != hostPath) continue;
    int copy = OpenCopy(hostPath);
    if (copy < 0) return DosErrorFromErrno(errno);
    int moved = dup3(copy, fd, O_CLOEXEC);
    int err = errno;
    close(copy);
    if (moved < 0) return DosErrorFromErrno(err);
  }
  return DosOk;
}

// Copies with offsets of its own, so that the source descriptor's offset
// (the program's, when it is open) stays where it was.
int CopyBytes(int from, int to) {
  off_t in = 0, out = 0;
  for (;;) {
    ssize_t n = copy_file_range(from, &in, to, &out, size_t(1) << 30, 0);
    if (n == 0) return 0;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    break;
  }
  // Where the system cannot copy between these files, through a buffer.
  char buffer[1 << 16];
  for (;;) {
    size_t got = 0, put = 0;
    if (int err = ReadAllAt(from, buffer, sizeof buffer, in, got)) return err;
    if (got == 0) return 0;
    if (int err = WriteAllAt(to, buffer, got, out, put)) return err;
    in += off_t(got);
    out += off_t(got);
  }
}

// A descriptor the program has open on the file, else -1.
int OpenDescriptorOf(const std::string& hostPath) {
  for (const auto& [fd, path] : Overlay.Open) {
    if (path == hostPath) return fd;
  }
  return -1;
}

// The copy of a file on disk: its bytes, its mode and its time stamps, so
// that it answers as the file does until the run changes it. Read through
// the program's own descriptor when it has one: a new open would wait for
// the lease the program may hold on the file.
int CopyFromDisk(const std::string& hostPath, int& kept) {
  int source = OpenDescriptorOf(hostPath);
  bool opened = source < 0;
  if (opened) source = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  struct stat st;
  int err = fstat(source, &st) == 0 ? 0 : errno;
  kept = err == 0 ? MakeCopyFile(st.st_mode & 07777) : -1;
  if (err == 0 && kept < 0) err = errno;
  if (err == 0) err = CopyBytes(source, kept);
  if (opened) close(source);
  if (err == 0) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(kept, times);
  }
  if (err != 0 && kept >= 0) close(kept);
  return err;
}

// The mode a file created with 0666 gets under the process's umask.
mode_t CreatedMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// So many copies may be kept open (two per area, and more) that the soft
// limit of descriptors is raised as far as the hard one allows.
void RaiseDescriptorLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int StartOverlay() {
  Overlay = OverlayState{};
  Overlay.TempDirectory = TemporaryBaseDirectory();
  int probe = MakeCopyFile(0600);
  if (probe < 0) return errno;
  close(probe);
  RaiseDescriptorLimit();
  OverlayOn = true;
  return 0;
}

const std::string& OverlaidOpenPath(const std::string& hostPath) {
  if (!OverlayOn) return hostPath;
  auto it = Overlay.OpenPaths.find(hostPath);
  return it == Overlay.OpenPaths.end() ? hostPath : it->second;
}

void OverlayNoteOpen(int fd, const std::string& hostPath) {
  if (OverlayOn) Overlay.Open.emplace_back(fd, hostPath);
}

void OverlayNoteClose(int fd) {
  if (!OverlayOn) return;
  std::erase_if(Overlay.Open, [fd](const auto& entry) { return entry.first == fd; });
}

int OverlayCopyUp(const std::string& hostPath) {
  if (Overlay.Copies.count(hostPath) != 0) return DosOk;
  int kept = -1;
  if (int err = CopyFromDisk(hostPath, kept)) return DosWriteErrorFromErrno(err);
  struct stat st;
  Overlay.Original[hostPath] = fstat(kept, &st) == 0 ? int64_t(st.st_size) : 0;
  KeepCopy(hostPath, kept);
  return MoveDescriptors(hostPath);
}

int OverlayCreate(const std::string& hostPath, int& fd) {
  fd = -1;
  if (int refused = RealCreateRefusal(hostPath)) return refused;
  auto it = Overlay.Copies.find(hostPath);
  if (it != Overlay.Copies.end()) {
    if (ftruncate(it->second, 0) != 0) return DosWriteErrorFromErrno(errno);
  } else {
    int kept = MakeCopyFile(CreatedMode());
    if (kept < 0) return DosWriteErrorFromErrno(errno);
    // An existing file emptied gives its room back to the real run.
    struct stat st;
    bool existing = Overlay.Gone.count(hostPath) == 0 && lstat(hostPath.c_str(), &st) == 0;
    Overlay.Original[hostPath] = existing ? int64_t(st.st_size) : 0;
    KeepCopy(hostPath, kept);
    // Whoever had the old file open sees it emptied, as the create does.
    if (int err = MoveDescriptors(hostPath)) return err;
  }
  if (Overlay.Gone.erase(hostPath) == 0 && !OnDisk(hostPath)) NoteAdded(hostPath, true);
  fd = OpenCopy(hostPath);
  return fd < 0 ? DosErrorFromErrno(errno) : DosOk;
}

int OverlayDelete(const std::string& hostPath) {
  if (int refused = RealChangeRefusal(hostPath)) return refused;
  DropCopy(hostPath);
  NoteAdded(hostPath, false);
  if (OnDisk(hostPath)) Overlay.Gone.insert(hostPath);
  return DosOk;
}

int OverlayRename(const std::string& from, const std::string& to) {
  if (int refused = RealChangeRefusal(from)) return refused;
  if (int refused = RealChangeRefusal(to)) return refused;
  if (int err = OverlayCopyUp(from)) return err;
  int kept = Overlay.Copies.at(from);
  int64_t original = Overlay.Original[from];
  ForgetGrowth(from);
  Overlay.Original.erase(from);
  Overlay.Copies.erase(from);
  Overlay.OpenPaths.erase(from);
  KeepCopy(to, kept);
  Overlay.Original[to] = original;
  NoteAdded(from, false);
  if (OnDisk(from)) Overlay.Gone.insert(from);
  if (Overlay.Gone.erase(to) == 0 && !OnDisk(to)) NoteAdded(to, true);
  for (auto& [fd, path] : Overlay.Open) {
    if (path == from) path = to;
  }
  return DosOk;
}

int OverlaidStat(const std::string& hostPath, struct stat& st) {
  if (OverlayOn) {
    if (auto it = Overlay.Copies.find(hostPath); it != Overlay.Copies.end()) {
      return fstat(it->second, &st) == 0 ? 0 : errno;
    }
    if (Overlay.Gone.count(hostPath) != 0) return ENOENT;
  }
  return stat(hostPath.c_str(), &st) == 0 ? 0 : errno;
}

bool OverlayGone(const std::string& hostPath) { return Overlay.Gone.count(hostPath) != 0; }

std::string OverlayCreatedName(const std::string& directory, std::string_view component) {
  auto it = Overlay.Added.find(directory);
  if (it == Overlay.Added.end()) return {};
  std::vector<const std::string*> names;
  int32_t picked = -1;
  for (const std::string& name : it->second) {
    names.push_back(&name);
    if (OfferName(picked, int32_t(names.size() - 1), name, component)) break;
  }
  return picked < 0 ? std::string() : *names[size_t(picked)];
}

void OverlayNames(const std::string& directory, const std::vector<std::string>* upperNames,
                  std::vector<std::string>& names) {
  if (!Overlay.Gone.empty()) {
    std::erase_if(names, [&](const std::string& name) { return Overlay.Gone.count(directory + name) != 0; });
  }
  auto it = Overlay.Added.find(directory);
  if (it == Overlay.Added.end()) return;
  for (const std::string& name : it->second) {
    if (name.empty() || name[0] == '.') continue;  // hidden, as on disk
    if (upperNames != nullptr &&
        std::find(upperNames->begin(), upperNames->end(), UpperAscii(name)) == upperNames->end()) {
      continue;
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

int OverlayRoomFor(const std::string& hostPath, int64_t end) {
  auto copy = Overlay.Copies.find(hostPath);
  if (copy == Overlay.Copies.end()) return DosOk;
  struct stat st;
  if (fstat(copy->second, &st) != 0) return DosOk;
  int64_t grown = std::max<int64_t>(0, std::max<int64_t>(end, st.st_size) - Overlay.Original[hostPath]);
  int64_t& counted = Overlay.Grown[hostPath];
  if (grown <= counted) return DosOk;
  std::string directory, name;
  SplitHostPath(hostPath, directory, name);
  dev_t disk;
  struct statvfs fs;
  if (!DiskOfDirectory(directory, disk) || statvfs(directory.empty() ? "." : directory.c_str(), &fs) != 0) {
    return DosOk;
  }
  int64_t free = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
  int64_t& onDisk = Overlay.GrownOn[disk];
  if (onDisk + (grown - counted) > free) {
    errno = ENOSPC;  // the run's report tells it as the real write's failure
    return DosWriteErrorFromErrno(ENOSPC);
  }
  onDisk += grown - counted;
  counted = grown;
  return DosOk;
}
