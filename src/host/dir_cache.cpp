#include "host/dir_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "host/dos_path.h"

namespace {

struct DirEntry {
  std::string Name;
  int32_t NextSameUpper = -1;  // next entry with the same upper-cased name, in byte order
  EntryKind Kind = EntryKind::Other;
};

struct CachedDirectory {
  std::string Key;  // "" or a host directory ending in '/'
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec ModifyTime = {};
  timespec ChangeTime = {};
  // The directory changed so shortly before it was read that a later change
  // may carry the same time stamp; every miss reads it again until it settles.
  bool Racy = false;
  uint64_t LastUse = 0;
  std::vector<DirEntry> Entries;
  std::unordered_map<std::string, int32_t> ByUpper;  // first entry of each chain
};

// A handful of directories: the data directory, the area's file directory,
// the extraction directory and what lies on the way to them.
constexpr size_t MaxDirectories = 8;
// Enough for four areas of 4000 files; bounds the memory of the cache.
constexpr size_t MaxCachedEntries = 16384;

std::vector<CachedDirectory> Cache;
uint64_t UseCounter = 0;
uint64_t Generation = 1;
size_t LastFound = 0;  // index of the directory found last, tried first

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanos(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::string ScanPath(const std::string& key) { return key.empty() ? std::string(".") : key; }

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// The kind from the directory entry; links and file systems without d_type
// need a stat of the entry (following links, as opening does).
EntryKind KindOfEntry(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return EntryKind::File;
    case DT_DIR: return EntryKind::Directory;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st;
      if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return EntryKind::Other;
      return KindOf(st);
    }
    default: return EntryKind::Other;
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
}

// Links the entries into chains of equal upper-cased names; the entries are
// sorted, so prepending from the end keeps every chain in byte order.
void BuildIndex(CachedDirectory& dir) {
  dir.ByUpper.clear();
  dir.ByUpper.reserve(dir.Entries.size());
  for (int32_t i = int32_t(dir.Entries.size()) - 1; i >= 0; --i) {
    auto [it, inserted] = dir.ByUpper.try_emplace(UpperAscii(dir.Entries[i].Name), i);
    if (!inserted) {
      dir.Entries[i].NextSameUpper = it->second;
      it->second = i;
    }
  }
}

int ReadDirectory(CachedDirectory& dir) {
  ++Generation;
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
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    int err = errno;
    close(fd);
    return err;
  }
  RememberTimes(dir, st, readTime);
  dir.Entries.clear();
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    dir.Entries.push_back({std::string(name), -1, KindOfEntry(fd, *entry)});
  }
  closedir(stream);
  std::sort(dir.Entries.begin(), dir.Entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  dir.Entries.shrink_to_fit();
  BuildIndex(dir);
  return 0;
}

size_t CachedEntryTotal() {
  size_t total = 0;
  for (const CachedDirectory& dir : Cache) total += dir.Entries.size();
  return total;
}

// Drops the least recently used directories beyond the bounds; the one in
// use stays whatever its size.
void EvictBeyondBounds() {
  while (Cache.size() > 1 && (Cache.size() > MaxDirectories || CachedEntryTotal() > MaxCachedEntries)) {
    auto oldest = std::min_element(Cache.begin(), Cache.end(), [](const auto& a, const auto& b) {
      return a.LastUse < b.LastUse;
    });
    Cache.erase(oldest);
  }
}

CachedDirectory* FindCached(const std::string& key) {
  if (LastFound >= Cache.size() || Cache[LastFound].Key != key) {
    auto it = std::find_if(Cache.begin(), Cache.end(), [&](const auto& dir) { return dir.Key == key; });
    if (it == Cache.end()) return nullptr;
    LastFound = size_t(it - Cache.begin());
  }
  Cache[LastFound].LastUse = ++UseCounter;
  return &Cache[LastFound];
}

// The cached directory, read now when it is not cached; fresh tells that it
// was just read.
CachedDirectory* Directory(const std::string& key, int& err, bool& fresh) {
  fresh = false;
  err = 0;
  if (CachedDirectory* dir = FindCached(key)) return dir;
  CachedDirectory dir;
  dir.Key = key;
  err = ReadDirectory(dir);
  if (err != 0) return nullptr;
  dir.LastUse = ++UseCounter;
  Cache.push_back(std::move(dir));
  EvictBeyondBounds();
  fresh = true;
  return FindCached(key);
}

// Reads the directory again when it changed since it was read (or may have).
// Returns 0 or the errno of a directory that went away.
int Revalidate(CachedDirectory& dir) {
  struct stat st;
  if (stat(ScanPath(dir.Key).c_str(), &st) != 0) return errno;
  bool same = !dir.Racy && st.st_dev == dir.Device && st.st_ino == dir.Inode &&
              st.st_mtim == dir.ModifyTime && st.st_ctim == dir.ChangeTime;
  return same ? 0 : ReadDirectory(dir);
}

int32_t ChainStart(const CachedDirectory& dir, const std::string& upper) {
  auto it = dir.ByUpper.find(upper);
  return it == dir.ByUpper.end() ? -1 : it->second;
}

// The exact name, else the first of the chain (the first in byte order).
int32_t PickEntry(const CachedDirectory& dir, std::string_view component) {
  int32_t first = ChainStart(dir, UpperAscii(component));
  for (int32_t i = first; i >= 0; i = dir.Entries[i].NextSameUpper) {
    if (dir.Entries[i].Name == component) return i;
  }
  return first;
}

void ForgetDirectory(std::string key) {  // a copy: the key may live in the cache
  ++Generation;
  std::erase_if(Cache, [&](const CachedDirectory& dir) { return dir.Key == key; });
}

// Forgets a removed or renamed directory and everything below it.
void ForgetTree(const std::string& hostPath) {
  std::string prefix = hostPath;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  std::erase_if(Cache, [&](const CachedDirectory& dir) { return dir.Key.starts_with(prefix); });
}

void SplitHostPath(std::string path, std::string& directory, std::string& name) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

void Unlink(CachedDirectory& dir, int32_t index, const std::string& upper) {
  auto it = dir.ByUpper.find(upper);
  if (it == dir.ByUpper.end()) return;
  if (it->second == index) {
    int32_t next = dir.Entries[index].NextSameUpper;
    if (next < 0) dir.ByUpper.erase(it); else it->second = next;
    return;
  }
  for (int32_t i = it->second; i >= 0; i = dir.Entries[i].NextSameUpper) {
    if (dir.Entries[i].NextSameUpper == index) {
      dir.Entries[i].NextSameUpper = dir.Entries[index].NextSameUpper;
      return;
    }
  }
}

// Puts a new entry into its chain at its place in byte order.
void LinkNew(CachedDirectory& dir, int32_t index, const std::string& upper) {
  auto [it, inserted] = dir.ByUpper.try_emplace(upper, index);
  if (inserted) return;
  const std::string& name = dir.Entries[index].Name;
  if (name < dir.Entries[it->second].Name) {
    dir.Entries[index].NextSameUpper = it->second;
    it->second = index;
    return;
  }
  int32_t i = it->second;
  while (dir.Entries[i].NextSameUpper >= 0 && dir.Entries[dir.Entries[i].NextSameUpper].Name < name) {
    i = dir.Entries[i].NextSameUpper;
  }
  dir.Entries[index].NextSameUpper = dir.Entries[i].NextSameUpper;
  dir.Entries[i].NextSameUpper = index;
}

bool IsOrdinaryFile(const DirEntry& entry) {
  return entry.Kind == EntryKind::File && !entry.Name.starts_with('.');
}

bool KnowsAny(const CachedDirectory& dir, const std::vector<std::string>& upperNames) {
  for (const std::string& upper : upperNames) {
    if (ChainStart(dir, upper) >= 0) return true;
  }
  return false;
}

// Brings a directory up to date after a miss; a directory that went away
// is forgotten and its errno returned.
int Recheck(CachedDirectory& dir) {
  int err = Revalidate(dir);
  if (err != 0) ForgetDirectory(dir.Key);
  return err;
}

}  // namespace

std::string UpperAscii(std::string_view name) {
  std::string upper(name);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  }
  return upper;
}

int CachedLookup(const std::string& directory, std::string_view component, DirMatch& match) {
  match = DirMatch();
  int err;
  bool fresh;
  CachedDirectory* dir = Directory(directory, err, fresh);
  if (dir == nullptr) return err;
  int32_t index = PickEntry(*dir, component);
  if (index < 0 && !fresh) {
    if ((err = Recheck(*dir)) != 0) return err;
    index = PickEntry(*dir, component);
  }
  if (index < 0) return 0;
  match.Found = true;
  match.Name = dir->Entries[index].Name;
  match.Kind = dir->Entries[index].Kind;
  return 0;
}

int CachedFilesNamed(const std::string& directory, const std::vector<std::string>& upperNames,
                     std::vector<std::string>& names) {
  names.clear();
  int err;
  bool fresh;
  CachedDirectory* dir = Directory(directory, err, fresh);
  if (dir == nullptr) return err;
  if (!fresh && !KnowsAny(*dir, upperNames) && (err = Recheck(*dir)) != 0) return err;
  for (const std::string& upper : upperNames) {
    for (int32_t i = ChainStart(*dir, upper); i >= 0; i = dir->Entries[i].NextSameUpper) {
      if (IsOrdinaryFile(dir->Entries[i])) names.push_back(dir->Entries[i].Name);
    }
  }
  return 0;
}

int CachedFiles(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  int err;
  bool fresh;
  CachedDirectory* dir = Directory(directory, err, fresh);
  if (dir == nullptr) return err;
  if (!fresh && (err = Recheck(*dir)) != 0) return err;
  for (const DirEntry& entry : dir->Entries) {
    if (IsOrdinaryFile(entry)) names.push_back(entry.Name);
  }
  return 0;
}

uint64_t DirectoryCacheGeneration() { return Generation; }

void ForgetDirectoryCache() {
  ++Generation;
  Cache.clear();
  Cache.shrink_to_fit();
}

void NoteFileCreated(const std::string& hostPath) {
  ++Generation;
  std::string directory, name;
  SplitHostPath(hostPath, directory, name);
  CachedDirectory* dir = FindCached(directory);
  if (dir == nullptr || name.empty()) return;
  struct stat st;
  EntryKind kind = stat(hostPath.c_str(), &st) == 0 ? KindOf(st) : EntryKind::Other;
  std::string upper = UpperAscii(name);
  for (int32_t i = ChainStart(*dir, upper); i >= 0; i = dir->Entries[i].NextSameUpper) {
    if (dir->Entries[i].Name == name) {
      dir->Entries[i].Kind = kind;
      return;
    }
  }
  dir->Entries.push_back({name, -1, kind});
  LinkNew(*dir, int32_t(dir->Entries.size()) - 1, upper);
}

void NoteFileDeleted(const std::string& hostPath) {
  ++Generation;
  ForgetTree(hostPath);
  std::string directory, name;
  SplitHostPath(hostPath, directory, name);
  CachedDirectory* dir = FindCached(directory);
  if (dir == nullptr) return;
  std::string upper = UpperAscii(name);
  for (int32_t i = ChainStart(*dir, upper); i >= 0; i = dir->Entries[i].NextSameUpper) {
    if (dir->Entries[i].Name == name) {
      Unlink(*dir, i, upper);
      dir->Entries[i].Kind = EntryKind::Gone;
      dir->Entries[i].NextSameUpper = -1;
      return;
    }
  }
}
