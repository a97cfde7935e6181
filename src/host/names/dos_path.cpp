#include "host/names/dos_path.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "host/faults/dry_run_overlay.h"
#include "host/io/dos_error.h"
#include "host/names/dir_cache.h"
#include "util/name_match.h"

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

char UpperChar(char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; }

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A path split into where it starts on the host and its components.
struct SplitPath {
  int Error = 0;
  std::string Base;                     // "" (current directory), "/" or a drive's directory ending in '/'
  std::vector<std::string> Components;  // filler blanks dropped, empty ones skipped
};

SplitPath Split(std::string_view path) {
  SplitPath split;
  if (path.size() >= 2 && path[1] == ':') {
    split.Base = DriveDirectory(path[0]);
    if (split.Base.empty()) {
      split.Error = DosInvalidDrive;
      return split;
    }
    if (split.Base.back() != '/') split.Base += '/';
    path.remove_prefix(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    split.Base = "/";
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string component = DropFillerBlanks(path.substr(start, end - start));
    if (!component.empty()) split.Components.push_back(std::move(component));
    start = end + 1;
  }
  return split;
}

// The state of a walk down a path: the host directory reached so far and how
// many of its components ".." may take off again.
struct Walk {
  std::string Directory;
  int Depth = 0;
  bool Relative = false;
};

void GoUp(Walk& walk) {
  if (walk.Depth > 0) {
    size_t cut = walk.Directory.find_last_of('/', walk.Directory.size() - 2);
    walk.Directory.resize(cut == std::string::npos ? 0 : cut + 1);
    --walk.Depth;
  } else if (walk.Relative) {
    walk.Directory += "../";  // above the current directory
  }
  // above a drive's directory or the root: stays there, as DOS does
}

// Looks a name up in a directory that cannot be listed (search permission
// only): just the exact name.
int LookupExactOnly(const std::string& directory, std::string_view component, DirMatch& match) {
  struct stat st;
  std::string path = directory + std::string(component);
  match = DirMatch();
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  match.Found = true;
  match.Name = std::string(component);
  match.Kind = S_ISDIR(st.st_mode) ? EntryKind::Directory : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
  return 0;
}

// A dry run's lookup sees the files it deleted as gone and those it
// created as there; directories are never overlaid.
void MendForOverlay(const std::string& directory, std::string_view component, DirMatch& match) {
  if (match.Found && OverlayGone(directory + match.Name)) match = DirMatch();
  if (match.Found) return;
  std::string created = OverlayCreatedName(directory, component);
  if (!created.empty()) match = {.Found = true, .Name = created, .Kind = EntryKind::File};
}

// In a dry run, the names as the run has left them.
int Lookup(const std::string& directory, std::string_view component, DirMatch& match, NoticeAge age = NoticeAge::Now) {
  int err = CachedLookup(directory, component, match, age);
  if (err == EACCES) err = LookupExactOnly(directory, component, match);
  if (err == 0 && OverlayOn) MendForOverlay(directory, component, match);
  return err;
}

// Steps into one directory component; 3 when it is missing or not a directory.
int Descend(Walk& walk, const std::string& component) {
  if (component == ".") return 0;
  if (component == "..") {
    GoUp(walk);
    return 0;
  }
  DirMatch match;
  int err = Lookup(walk.Directory, component, match);
  if (err != 0) return DosErrorFromErrno(err, true);
  if (!match.Found || match.Kind != EntryKind::Directory) return DosPathNotFound;
  walk.Directory += match.Name + '/';
  ++walk.Depth;
  return 0;
}

// Walks every component of a path that names a directory.
int WalkAll(const SplitPath& split, Walk& walk) {
  walk.Directory = split.Base;
  walk.Relative = split.Base.empty();
  for (const std::string& component : split.Components) {
    if (int err = Descend(walk, component)) return err;
  }
  return 0;
}

// Directory parts resolved lately. A listing pass asks for thousands of
// names in one directory; each is then one lookup in that directory.
struct RememberedDirectory {
  std::string DosDirectory;
  std::string DriveValue;
  std::string HostDirectory;
  uint64_t Generation = 0;
};
std::array<RememberedDirectory, 4> Remembered;
size_t NextRemembered = 0;

// Resolves the directory part of a path (up to its last separator, or just
// the drive) to a host directory: "" or ending in '/'.
int ResolveDirectoryPart(std::string_view dosDirectory, std::string& hostDirectory) {
  std::string driveValue;
  if (dosDirectory.size() >= 2 && dosDirectory[1] == ':') {
    driveValue = DriveDirectory(dosDirectory[0]);
    if (driveValue.empty()) return DosInvalidDrive;
  }
  uint64_t generation = DirectoryCacheGeneration();
  for (const RememberedDirectory& known : Remembered) {
    if (known.Generation == generation && known.DosDirectory == dosDirectory && known.DriveValue == driveValue) {
      hostDirectory = known.HostDirectory;
      return 0;
    }
  }
  SplitPath split = Split(dosDirectory);
  if (split.Error != 0) return split.Error;
  Walk walk;
  if (int err = WalkAll(split, walk)) return err;
  hostDirectory = walk.Directory;
  RememberedDirectory& slot = Remembered[NextRemembered++ % Remembered.size()];
  slot = {std::string(dosDirectory), driveValue, walk.Directory, DirectoryCacheGeneration()};
  return 0;
}

// The length of a path's directory part: up to its last separator, else
// its drive.
size_t DirectoryPartLength(std::string_view path) {
  // Searched from the end by hand: find_last_of tries each separator at
  // each character, and every file the pass checks has its path resolved.
  for (size_t length = path.size(); length > 0; --length) {
    if (IsSeparator(path[length - 1])) return length;
  }
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// A path whose last component is "." or ".." or nothing names a directory.
HostPathResult ResolveDirectoryItself(const CountedString& dosPath) {
  HostPathResult result;
  SplitPath split = Split(dosPath.View());
  Walk walk;
  if ((result.Error = split.Error) != 0 || (result.Error = WalkAll(split, walk)) != 0) return result;
  result.Path = walk.Directory.empty() ? std::string(".") : walk.Directory;
  struct stat st;
  result.Exists = stat(result.Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return result;
}

}  // namespace

// A dot with no extension after it ends the name, as on DOS: "B." is "B".
// The components "." and ".." keep their meaning.
std::string DropFillerBlanks(std::string_view component) {
  size_t dot = component.find('.');
  std::string result(TrimTrailingBlanks(component.substr(0, dot)));
  if (dot == std::string_view::npos) return result;
  std::string_view extension = TrimTrailingBlanks(component.substr(dot + 1));
  if (extension.empty() && !result.empty()) return result;
  result += '.';
  result += extension;
  return result;
}

int MatchComponent(const std::vector<std::string>& sortedNames, std::string_view component) {
  int32_t picked = -1;
  for (size_t i = 0; i < sortedNames.size(); ++i) {
    if (OfferName(picked, int32_t(i), sortedNames[i], component)) break;
  }
  return picked;
}

std::string DriveDirectory(char letter) {
  char upper = UpperChar(letter);
  if (upper < 'A' || upper > 'Z') return {};
  char name[] = "ZELK_DRIVE_?";
  name[sizeof(name) - 2] = upper;
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

HostPathResult ResolveDosPath(const CountedString& dosPath, NoticeAge age) {
  std::string_view text = dosPath.View();
  size_t directoryLength = DirectoryPartLength(text);
  std::string last = DropFillerBlanks(text.substr(directoryLength));
  if (last.empty() || last == "." || last == "..") return ResolveDirectoryItself(dosPath);
  HostPathResult result;
  std::string directory;
  if ((result.Error = ResolveDirectoryPart(text.substr(0, directoryLength), directory)) != 0) return result;
  DirMatch match;
  if (int err = Lookup(directory, last, match, age)) {
    result.Error = DosErrorFromErrno(err, true);
    return result;
  }
  result.Exists = match.Found;
  result.Path = directory + (match.Found ? match.Name : last);
  return result;
}

HostDirectoryResult ResolveDosDirectory(const CountedString& dosPath) {
  HostDirectoryResult result;
  std::string_view text = dosPath.View();
  size_t directoryLength = DirectoryPartLength(text);
  result.Error = ResolveDirectoryPart(text.substr(0, directoryLength), result.Directory);
  if (result.Error == 0) result.LastComponent = DropFillerBlanks(text.substr(directoryLength));
  return result;
}

CountedString DosSpelling(std::string_view hostPath) {
  std::string text(hostPath);
  for (char& ch : text) {
    if (ch == '/') ch = '\\';
  }
  return CountedString(text);
}
