#include "host/names/dir_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "host/names/dir_watch.h"
#include "util/name_match.h"
#include "util/table_hash.h"
#include "util/text.h"

namespace {

// One name of a directory. The names themselves lie back to back in one
// string per directory, so that an entry costs a few dozen bytes.
struct DirEntry {
  uint32_t NameStart = 0;
  uint8_t NameLength = 0;  // host names have at most 255 bytes
  EntryKind Kind = EntryKind::Other;
  int32_t NextSameUpper = -1;  // next entry with the same upper-cased name, in byte order
};
static_assert(sizeof(DirEntry) == 12);

struct CachedDirectory {
  std::string Key;     // "" or a host directory ending in '/'
  int Watch = -1;      // its change notices, or -1: its time stamps tell
  bool Stale = false;  // notices were lost; read again before use
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec ModifyTime = {};
  timespec ChangeTime = {};
  // The directory changed so shortly before it was read that a later change
  // may carry the same time stamp; a miss reads it again once the clock has
  // moved on by the window since the last read, until it settles.
  bool Racy = false;
  int64_t ReadNanos = 0;
  int64_t RacyWindow = 0;
  // The time stamps still matched when the program said it was about to
  // change the directory itself: the changes it then notes are all there
  // were, and the stamps after them are taken as known.
  bool OwnChangeComing = false;
  uint64_t LastUse = 0;
  std::string Names;
  std::vector<DirEntry> Entries;
  // Open addressing by the hash of the upper-cased name: the first entry of
  // each chain, -1 for a free slot. Never more than three quarters full.
  std::vector<int32_t> Heads;
  size_t Chains = 0;
  size_t GoneCount = 0;  // entries deleted since the directory was read
};

// The largest listing holds 65,535 files, and several areas may share one
// directory; one more directory of that size is kept beside the ones in use
// (about 2 MB), so that areas taking turns over two large directories do not
// read them again and again.
constexpr size_t MaxCachedEntries = 65536;
// Many areas, each with its own directory, pass through the cache one after
// the other; this many are kept for areas that come back to a directory.
constexpr size_t MaxDirectories = 64;
// The directories of one area's pass (listing directory, file directory and
// the directories on the way to them) stay, whatever their size.
constexpr size_t DirectoriesInUse = 4;
// Deleted entries are dropped once they outnumber the live ones and this.
constexpr size_t GoneSlack = 1024;

std::vector<CachedDirectory> Cache;
uint64_t UseCounter = 0;
uint64_t Generation = 1;
size_t LastFound = 0;  // index of the directory found last, tried first
size_t ReadCount = 0;
size_t NoticeReadCount = 0;
// When the change notices were last taken in (monotonic clock).
int64_t NoticesTakenAt = INT64_MIN / 2;
// How old the notices may be for a lookup of a name that is about to be
// opened (see CachedLookup): below a scheduler's time slice.
constexpr int64_t RecentNoticesNanos = 2000000;

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

int64_t Nanos(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::string ScanPath(const std::string& key) { return key.empty() ? std::string(".") : key; }

std::string_view NameOf(const CachedDirectory& dir, int32_t index) {
  const DirEntry& entry = dir.Entries[size_t(index)];
  return std::string_view(dir.Names).substr(entry.NameStart, entry.NameLength);
}

// The slot of the chain for a name: its head, or the free slot it would take.
size_t SlotOf(const CachedDirectory& dir, std::string_view name) {
  size_t slots = dir.Heads.size();
  size_t slot = HomeSlot(HashUpperAscii(name), slots);
  while (dir.Heads[slot] >= 0 && !SameIgnoringCase(NameOf(dir, dir.Heads[slot]), name)) slot = NextSlot(slot, slots);
  return slot;
}

int32_t ChainStart(const CachedDirectory& dir, std::string_view name) {
  return dir.Heads.empty() ? -1 : dir.Heads[SlotOf(dir, name)];
}

// Doubles the slots before a new chain would fill more than three quarters.
void MakeRoomForChain(CachedDirectory& dir) {
  if ((dir.Chains + 1) * 4 <= dir.Heads.size() * 3) return;
  std::vector<int32_t> old = std::move(dir.Heads);
  dir.Heads.assign(std::max<size_t>(16, old.size() * 2), -1);
  for (int32_t head : old) {
    if (head >= 0) dir.Heads[SlotOf(dir, NameOf(dir, head))] = head;
  }
}

// Puts an entry into its chain at its place in byte order.
void LinkEntry(CachedDirectory& dir, int32_t index) {
  MakeRoomForChain(dir);
  std::string_view name = NameOf(dir, index);
  int32_t& head = dir.Heads[SlotOf(dir, name)];
  if (head < 0) {
    head = index;
    ++dir.Chains;
    return;
  }
  if (name < NameOf(dir, head)) {
    dir.Entries[size_t(index)].NextSameUpper = head;
    head = index;
    return;
  }
  int32_t i = head;
  for (int32_t next; (next = dir.Entries[size_t(i)].NextSameUpper) >= 0 && NameOf(dir, next) < name;) i = next;
  dir.Entries[size_t(index)].NextSameUpper = dir.Entries[size_t(i)].NextSameUpper;
  dir.Entries[size_t(i)].NextSameUpper = index;
}

void AddEntry(CachedDirectory& dir, std::string_view name, EntryKind kind) {
  if (name.empty() || name.size() > 255) return;
  DirEntry entry;
  entry.NameStart = uint32_t(dir.Names.size());
  entry.NameLength = uint8_t(name.size());
  entry.Kind = kind;
  dir.Names.append(name);
  dir.Entries.push_back(entry);
  LinkEntry(dir, int32_t(dir.Entries.size() - 1));
}

// The entry of exactly this name, deleted or not, or -1.
int32_t FindExact(const CachedDirectory& dir, std::string_view name) {
  for (int32_t i = ChainStart(dir, name); i >= 0; i = dir.Entries[size_t(i)].NextSameUpper) {
    if (NameOf(dir, i) == name) return i;
  }
  return -1;
}

void ClearEntries(CachedDirectory& dir) {
  dir.Names.clear();
  dir.Entries.clear();
  dir.Heads.clear();
  dir.Chains = 0;
  dir.GoneCount = 0;
}

// Rebuilds the entries without the deleted ones.
void DropGone(CachedDirectory& dir) {
  std::string names = std::move(dir.Names);
  std::vector<DirEntry> entries = std::move(dir.Entries);
  ClearEntries(dir);
  for (const DirEntry& entry : entries) {
    if (entry.Kind != EntryKind::Gone)
      AddEntry(dir, std::string_view(names).substr(entry.NameStart, entry.NameLength), entry.Kind);
  }
}

void SetEntry(CachedDirectory& dir, std::string_view name, EntryKind kind) {
  int32_t index = FindExact(dir, name);
  if (index < 0) {
    if (kind != EntryKind::Gone) AddEntry(dir, name, kind);
    return;
  }
  DirEntry& entry = dir.Entries[size_t(index)];
  if (entry.Kind == EntryKind::Gone && kind != EntryKind::Gone) --dir.GoneCount;
  if (entry.Kind != EntryKind::Gone && kind == EntryKind::Gone) ++dir.GoneCount;
  entry.Kind = kind;
  if (dir.GoneCount > GoneSlack && dir.GoneCount * 2 > dir.Entries.size()) DropGone(dir);
}

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// The kind of a name on disk now (following links, as opening does).
EntryKind KindOnDisk(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? KindOf(st) : EntryKind::Other;
}

// The kind from the directory entry; links and file systems without d_type
// need a stat of the entry.
EntryKind KindOfEntry(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return EntryKind::File;
    case DT_DIR:
      return EntryKind::Directory;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st;
      if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return EntryKind::Other;
      return KindOf(st);
    }
    default:
      return EntryKind::Other;
  }
}

void RememberTimes(CachedDirectory& dir, const struct stat& st, const timespec& readTime) {
  dir.Device = st.st_dev;
  dir.Inode = st.st_ino;
  dir.ModifyTime = st.st_mtim;
  dir.ChangeTime = st.st_ctim;
  // Time stamps come from a clock that ticks in milliseconds; a file system
  // that shows no nanoseconds may keep only whole (or even) seconds.
  int64_t window = st.st_mtim.tv_nsec == 0 ? 2100000000 : 50000000;
  int64_t latest = std::max(Nanos(st.st_mtim), Nanos(st.st_ctim));
  dir.Racy = latest + window > Nanos(readTime);
  dir.ReadNanos = Nanos(readTime);
  dir.RacyWindow = window;
}

// Ends a directory's watch unless another cached spelling of the same
// directory holds it too (the system gives one watch per directory).
void DropWatch(CachedDirectory& dir) {
  int watch = dir.Watch;
  dir.Watch = -1;
  if (watch < 0) return;
  bool held = std::any_of(Cache.begin(), Cache.end(), [&](const auto& other) { return other.Watch == watch; });
  if (!held) UnwatchDirectory(watch);
}

// Reads the whole directory. The watch is set before the read, so that a
// change made while it reads comes as a notice as well.
int ReadDirectory(CachedDirectory& dir) {
  ++ReadCount;
  timespec readTime;
  clock_gettime(CLOCK_REALTIME, &readTime);
  int fd = open(ScanPath(dir.Key).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return err;
  }
  if (dir.Watch < 0) dir.Watch = WatchDirectory(fd, dir.Key);
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    int err = errno;
    close(fd);
    return err;
  }
  RememberTimes(dir, st, readTime);
  dir.Stale = false;
  ClearEntries(dir);
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    AddEntry(dir, name, KindOfEntry(fd, *entry));
  }
  closedir(stream);
  return 0;
}

size_t CachedEntryTotal() {
  size_t total = 0;
  for (const CachedDirectory& dir : Cache) total += dir.Entries.size();
  return total;
}

void EraseAt(size_t index) {
  DropWatch(Cache[index]);
  Cache.erase(Cache.begin() + std::ptrdiff_t(index));
  LastFound = 0;
  ++Generation;  // paths resolved through it must be walked again
}

// Drops the least recently used directories beyond the bounds; the ones in
// use stay whatever their size.
void EvictBeyondBounds() {
  while (Cache.size() > DirectoriesInUse && (Cache.size() > MaxDirectories || CachedEntryTotal() > MaxCachedEntries)) {
    auto oldest = std::min_element(Cache.begin(), Cache.end(),
                                   [](const auto& a, const auto& b) { return a.LastUse < b.LastUse; });
    EraseAt(size_t(oldest - Cache.begin()));
  }
}

// The cached directory of the key, without counting it as used.
CachedDirectory* FindUntouched(const std::string& key) {
  auto it = std::find_if(Cache.begin(), Cache.end(), [&](const auto& dir) { return dir.Key == key; });
  return it == Cache.end() ? nullptr : &*it;
}

CachedDirectory* FindCached(const std::string& key) {
  if (LastFound >= Cache.size() || Cache[LastFound].Key != key) {
    CachedDirectory* dir = FindUntouched(key);
    if (dir == nullptr) return nullptr;
    LastFound = size_t(dir - Cache.data());
  }
  Cache[LastFound].LastUse = ++UseCounter;
  return &Cache[LastFound];
}

void ForgetDirectory(std::string key) {  // a copy: the key may live in the cache
  for (size_t i = 0; i < Cache.size(); ++i) {
    if (Cache[i].Key == key) EraseAt(i--);
  }
}

// Forgets a removed or renamed directory and everything below it.
void ForgetTree(const std::string& hostPath) {
  std::string prefix = hostPath;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  for (size_t i = 0; i < Cache.size(); ++i) {
    if (Cache[i].Key.starts_with(prefix)) EraseAt(i--);
  }
}

// Applies one notice to the directories it concerns (one, unless the same
// directory is cached under two spellings of its path).
void ApplyEvent(const DirEvent& event) {
  if (event.Kind == DirEventKind::Overflow) {
    for (CachedDirectory& dir : Cache) dir.Stale = dir.Watch >= 0;
    ++Generation;
    return;
  }
  std::vector<std::string> keys;
  for (const CachedDirectory& dir : Cache) {
    if (dir.Watch == event.Watch) keys.push_back(dir.Key);
  }
  for (const std::string& key : keys) {
    ++Generation;
    if (event.Kind == DirEventKind::Gone) {
      ForgetDirectory(key);
      if (!key.empty()) ForgetTree(key);
      continue;
    }
    if (event.Kind == DirEventKind::Removed && event.IsDirectory) ForgetTree(key + event.Name);
    CachedDirectory* dir = FindUntouched(key);
    if (dir == nullptr) continue;
    bool added = event.Kind == DirEventKind::Added;
    EntryKind kind = !added ? EntryKind::Gone : event.IsDirectory ? EntryKind::Directory : KindOnDisk(key + event.Name);
    SetEntry(*dir, event.Name, kind);
  }
}

int64_t MonotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanos(now);
}

// Takes in every change notice queued since the last call.
void TakeNotices() {
  NoticesTakenAt = MonotonicNanos();
  ++NoticeReadCount;
  DirEvent event;
  while (NextDirectoryEvent(event)) ApplyEvent(event);
}

// For a lookup whose caller checks a found name by opening it: the queue
// is read only when it was last read longer ago than the window. True when
// it was read now.
bool TakeNoticesUnlessRecent() {
  if (MonotonicNanos() - NoticesTakenAt < RecentNoticesNanos) return false;
  TakeNotices();
  return true;
}

// The cached directory, read now when it is not cached or its notices were
// lost; fresh tells that it was just read.
CachedDirectory* Directory(const std::string& key, int& err, bool& fresh, NoticeAge age = NoticeAge::Now) {
  if (age == NoticeAge::Now) TakeNotices();
  fresh = false;
  err = 0;
  if (CachedDirectory* dir = FindCached(key)) {
    if (!dir->Stale) return dir;
    ++Generation;
    fresh = true;
    if ((err = ReadDirectory(*dir)) == 0) return dir;
    ForgetDirectory(key);
    return nullptr;
  }
  CachedDirectory dir;
  dir.Key = key;
  err = ReadDirectory(dir);
  if (err != 0) {
    DropWatch(dir);
    return nullptr;
  }
  dir.LastUse = ++UseCounter;
  Cache.push_back(std::move(dir));
  EvictBeyondBounds();
  fresh = true;
  return FindCached(key);
}

bool SameStamps(const CachedDirectory& dir, const struct stat& st) {
  return st.st_dev == dir.Device && st.st_ino == dir.Inode && st.st_mtim == dir.ModifyTime &&
         st.st_ctim == dir.ChangeTime;
}

// A racy directory whose stamps have not moved is read again only once the
// window has passed since it was last read: reading it at every miss while
// the program keeps changing it (thousands of areas sharing one listing
// directory) would cost a whole directory per name, and a change hidden
// behind an equal stamp is still seen within the window.
bool DueForSettling(const CachedDirectory& dir) {
  if (!dir.Racy) return false;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanos(now) - dir.ReadNanos >= dir.RacyWindow;
}

// Reads the directory again when it changed since it was read (or may
// have). A directory with notices is up to date already. Returns 0 or the
// errno of a directory that went away, which is then forgotten.
int Recheck(CachedDirectory& dir) {
  if (dir.Watch >= 0) return 0;
  struct stat st;
  int err = 0;
  if (stat(ScanPath(dir.Key).c_str(), &st) != 0) {
    err = errno;
  } else if (!SameStamps(dir, st) || DueForSettling(dir)) {
    ++Generation;
    err = ReadDirectory(dir);
  }
  if (err != 0) ForgetDirectory(dir.Key);
  return err;
}

// The chain holds the names that are the same in upper case, in byte
// order; deleted entries do not count.
int32_t PickEntry(const CachedDirectory& dir, std::string_view component) {
  int32_t picked = -1;
  for (int32_t i = ChainStart(dir, component); i >= 0; i = dir.Entries[size_t(i)].NextSameUpper) {
    if (dir.Entries[size_t(i)].Kind == EntryKind::Gone) continue;
    if (OfferName(picked, i, NameOf(dir, i), component)) break;
  }
  return picked;
}

void SplitHostPath(std::string path, std::string& directory, std::string& name) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsOrdinaryFile(const CachedDirectory& dir, int32_t index) {
  return dir.Entries[size_t(index)].Kind == EntryKind::File && !NameOf(dir, index).starts_with('.');
}

bool KnowsAny(const CachedDirectory& dir, const std::vector<std::string>& upperNames) {
  for (const std::string& upper : upperNames) {
    if (PickEntry(dir, upper) >= 0) return true;
  }
  return false;
}

// The cached directory of a host path, when there is one (without reading).
CachedDirectory* CachedParent(const std::string& hostPath, std::string& name) {
  TakeNotices();
  std::string directory;
  SplitHostPath(hostPath, directory, name);
  if (name.empty()) return nullptr;
  return FindCached(directory);
}

}  // namespace

// A found name that is about to be opened is checked by the open itself:
// one another program deleted or renamed since fails to open, and the
// opener then says so (NoteNameMissing), which takes the notices in, and
// resolves it again. So such a lookup may answer from notices read a moment
// ago instead of reading the queue (a system call) for every name of a
// listing. What a found name can then hide is only another spelling of it
// made within the window that would be preferred, and it is seen as soon
// as the window has passed; a lookup that reads the queue first can already
// be that far behind when the program is preempted before its open. A name
// not found is never believed from old notices: "not there" is what an
// upload just listed by the BBS would contradict, so a miss reads the
// queue now and looks once more.
int CachedLookup(const std::string& directory, std::string_view component, DirMatch& match, NoticeAge age) {
  match = DirMatch();
  bool current = age == NoticeAge::Now || TakeNoticesUnlessRecent();
  int err;
  bool fresh;
  CachedDirectory* dir = Directory(directory, err, fresh, age);
  if (dir == nullptr) return err;
  int32_t index = PickEntry(*dir, component);
  if (index < 0 && !current) return CachedLookup(directory, component, match, NoticeAge::Now);
  if (index < 0 && !fresh) {
    if ((err = Recheck(*dir)) != 0) return err;
    index = PickEntry(*dir, component);
  }
  if (index < 0) return 0;
  match.Found = true;
  match.Name = std::string(NameOf(*dir, index));
  match.Kind = dir->Entries[size_t(index)].Kind;
  return 0;
}

namespace {

enum class CheckFirst : bool { OnMiss, Always };

int FilesNamed(const std::string& directory, const std::vector<std::string>& upperNames,
               std::vector<std::string>& names, CheckFirst check) {
  names.clear();
  int err;
  bool fresh;
  CachedDirectory* dir = Directory(directory, err, fresh);
  if (dir == nullptr) return err;
  bool recheck = check == CheckFirst::Always || !KnowsAny(*dir, upperNames);
  if (!fresh && recheck && (err = Recheck(*dir)) != 0) return err;
  for (const std::string& upper : upperNames) {
    for (int32_t i = ChainStart(*dir, upper); i >= 0; i = dir->Entries[size_t(i)].NextSameUpper) {
      if (IsOrdinaryFile(*dir, i)) names.emplace_back(NameOf(*dir, i));
    }
  }
  return 0;
}

}  // namespace

int CachedFilesNamed(const std::string& directory, const std::vector<std::string>& upperNames,
                     std::vector<std::string>& names) {
  return FilesNamed(directory, upperNames, names, CheckFirst::OnMiss);
}

int CachedFilesNamedChecked(const std::string& directory, const std::vector<std::string>& upperNames,
                            std::vector<std::string>& names) {
  return FilesNamed(directory, upperNames, names, CheckFirst::Always);
}

int CachedFiles(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  int err;
  bool fresh;
  CachedDirectory* dir = Directory(directory, err, fresh);
  if (dir == nullptr) return err;
  if (!fresh && (err = Recheck(*dir)) != 0) return err;
  for (int32_t i = 0; i < int32_t(dir->Entries.size()); ++i) {
    if (IsOrdinaryFile(*dir, i)) names.emplace_back(NameOf(*dir, i));
  }
  return 0;
}

uint64_t DirectoryCacheGeneration() { return Generation; }

void ForgetDirectoryCache() {
  ++Generation;
  while (!Cache.empty()) EraseAt(Cache.size() - 1);
  Cache.shrink_to_fit();
  DirEvent event;
  while (NextDirectoryEvent(event)) {
  }  // of the watches just ended
  LastFound = 0;
  ReadCount = 0;
  NoticeReadCount = 0;
  NoticesTakenAt = INT64_MIN / 2;
}

DirectoryCacheFigures DirectoryCacheState() {
  DirectoryCacheFigures figures;
  figures.Directories = Cache.size();
  figures.Entries = CachedEntryTotal();
  figures.Reads = ReadCount;
  figures.NoticeReads = NoticeReadCount;
  figures.Watched = size_t(std::count_if(Cache.begin(), Cache.end(), [](const auto& d) { return d.Watch >= 0; }));
  return figures;
}

namespace {

// After the program's own change to a directory whose stamps were known
// just before it, the new stamps are its own: taking them saves reading the
// whole directory again at the next miss, which for a directory shared by
// thousands of areas would cost more than the area itself.
void TakeOwnStamps(CachedDirectory& dir) {
  if (!dir.OwnChangeComing) return;
  dir.OwnChangeComing = false;
  struct stat st;
  if (stat(ScanPath(dir.Key).c_str(), &st) != 0 || st.st_dev != dir.Device || st.st_ino != dir.Inode) return;
  dir.ModifyTime = st.st_mtim;
  dir.ChangeTime = st.st_ctim;
}

}  // namespace

void NoteChangeComing(const std::string& hostPath) {
  std::string name;
  CachedDirectory* dir = CachedParent(hostPath, name);
  if (dir == nullptr || dir->Watch >= 0) return;
  struct stat st;
  dir->OwnChangeComing = stat(ScanPath(dir->Key).c_str(), &st) == 0 && SameStamps(*dir, st);
}

void NoteFileCreated(const std::string& hostPath) {
  ++Generation;
  std::string name;
  if (CachedDirectory* dir = CachedParent(hostPath, name)) {
    SetEntry(*dir, name, KindOnDisk(hostPath));
    TakeOwnStamps(*dir);
  }
}

void NoteFileDeleted(const std::string& hostPath) {
  ++Generation;
  ForgetTree(hostPath);
  std::string name;
  if (CachedDirectory* dir = CachedParent(hostPath, name)) {
    SetEntry(*dir, name, EntryKind::Gone);
    TakeOwnStamps(*dir);
  }
}

void NoteNameMissing(const std::string& hostPath) {
  std::string name;
  CachedDirectory* dir = CachedParent(hostPath, name);
  if (dir == nullptr) return;
  if (Recheck(*dir) != 0) return;
  dir = CachedParent(hostPath, name);
  if (dir == nullptr) return;
  int32_t index = FindExact(*dir, name);
  if (index < 0 || dir->Entries[size_t(index)].Kind == EntryKind::Gone) return;
  // Still listed, yet not even a link of that name is there: the cache is
  // behind (a change in the same clock tick, a lost notice). Read it again.
  struct stat st;
  if (lstat(hostPath.c_str(), &st) == 0 || errno != ENOENT) return;
  ++Generation;
  if (ReadDirectory(*dir) != 0) ForgetDirectory(dir->Key);
}
