/*
 * Turns a DOS path into a host path by walking it one directory at a time. Split finds the
 * starting directory and cuts the rest into components, WalkToLast descends through all but the
 * last, and the two resolvers at the end differ in what they do with that last one. The directory
 * reached so far is either empty, for the current directory, or ends in '/', so a name can be
 * appended to it directly.
 */
#include "host/dos_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "host/dir_cache.h"
#include "host/dos_error.h"

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// Changes ASCII letters only, whatever the locale; other bytes must match exactly.
char UpperChar(char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A path split into where it starts on the host and its components.
struct SplitPath {
  int Error = 0;
  std::string Base;  // "" (current directory), "/" or a drive's directory ending in '/'
  std::vector<std::string> Components;  // filler blanks dropped, empty ones skipped
  bool EndsInSeparator = false;
};

SplitPath Split(std::string_view path) {
  SplitPath split;
  // "C:X" and "C:\X" come out the same: both start at the drive's directory, because the empty
  // component before a leading separator is skipped.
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
  // Tested after the drive is removed, so a bare "C:" counts as a directory, as does an empty
  // path.
  split.EndsInSeparator = path.empty() || IsSeparator(path.back());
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
    // The search starts before the trailing '/': "/a/b/" is cut to "/a/", and "a/" to an empty
    // string.
    size_t cut = walk.Directory.find_last_of('/', walk.Directory.size() - 2);
    walk.Directory.resize(cut == std::string::npos ? 0 : cut + 1);
    --walk.Depth;
  } else if (walk.Relative) {
    // Depth stays 0, so a further ".." adds another "../" instead of cancelling this one.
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

int Lookup(const std::string& directory, std::string_view component, DirMatch& match) {
  int err = CachedLookup(directory, component, match);
  // A refusal here may concern listing alone; stat needs only search permission and reports EACCES
  // again if that is missing too.
  if (err == EACCES) err = LookupExactOnly(directory, component, match);
  return err;
}

// Steps into one directory component; 3 when it is missing or not a directory.
int Descend(Walk& walk, const std::string& component) {
  if (component == ".") return 0;
  // Works on the text of the path: after a linked directory, ".." returns to the directory holding
  // the link, not to the parent of its target.
  if (component == "..") {
    GoUp(walk);
    return 0;
  }
  DirMatch match;
  int err = Lookup(walk.Directory, component, match);
  if (err != 0) return DosErrorFromErrno(err, true);
  if (!match.Found || match.Kind != EntryKind::Directory) return DosPathNotFound;
  // Takes the name the lookup reported, since its spelling on the host may differ from the
  // component's.
  walk.Directory += match.Name + '/';
  ++walk.Depth;
  return 0;
}

// Walks every component but the last; the last is left to the caller.
int WalkToLast(const SplitPath& split, Walk& walk) {
  walk.Directory = split.Base;
  walk.Relative = split.Base.empty();
  // Written as i + 1 because size() - 1 would wrap around when there are no components.
  for (size_t i = 0; i + 1 < split.Components.size(); ++i) {
    if (int err = Descend(walk, split.Components[i])) return err;
  }
  return 0;
}

bool NamesDirectoryItself(const SplitPath& split) {
  if (split.EndsInSeparator || split.Components.empty()) return true;
  const std::string& last = split.Components.back();
  return last == "." || last == "..";
}

}  // namespace

// Blanks are dropped before the first dot and at the end: "AB   .C  " becomes "AB.C". "." and ".."
// pass unchanged, which Descend relies on.
std::string DropFillerBlanks(std::string_view component) {
  size_t dot = component.find('.');
  std::string result(TrimTrailingBlanks(component.substr(0, dot)));
  if (dot != std::string_view::npos) {
    result += '.';
    result += TrimTrailingBlanks(component.substr(dot + 1));
  }
  return result;
}

// An exact match wins even after an earlier one in another case: with "Readme" and "readme",
// "readme" gives 1 and "README" gives 0. Returns -1 when nothing matches.
int MatchComponent(const std::vector<std::string>& sortedNames, std::string_view component) {
  int first = -1;
  for (size_t i = 0; i < sortedNames.size(); ++i) {
    if (sortedNames[i] == component) return int(i);
    if (first < 0 && SameIgnoringCase(sortedNames[i], component)) first = int(i);
  }
  return first;
}

std::string DriveDirectory(char letter) {
  char upper = UpperChar(letter);
  if (upper < 'A' || upper > 'Z') return {};
  char name[] = "ZELK_DRIVE_?";
  // sizeof counts the terminating zero, so this is the '?'.
  name[sizeof(name) - 2] = upper;
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A missing last name is no error: Exists is false and Path ends in the name as given. With a
// trailing separator the same name must be a directory, or the call fails.
HostPathResult ResolveDosPath(const CountedString& dosPath) {
  HostPathResult result;
  SplitPath split = Split(dosPath.View());
  if (split.Error != 0) {
    result.Error = split.Error;
    return result;
  }
  Walk walk;
  if ((result.Error = WalkToLast(split, walk)) != 0) return result;
  if (NamesDirectoryItself(split)) {
    if (!split.Components.empty()) {
      if ((result.Error = Descend(walk, split.Components.back())) != 0) return result;
    }
    result.Path = walk.Directory.empty() ? std::string(".") : walk.Directory;
    struct stat st;
    result.Exists = stat(result.Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return result;
  }
  const std::string& last = split.Components.back();
  DirMatch match;
  if (int err = Lookup(walk.Directory, last, match)) {
    result.Error = DosErrorFromErrno(err, true);
    return result;
  }
  result.Exists = match.Found;
  result.Path = walk.Directory + (match.Found ? match.Name : last);
  return result;
}

HostDirectoryResult ResolveDosDirectory(const CountedString& dosPath) {
  HostDirectoryResult result;
  SplitPath split = Split(dosPath.View());
  if (split.Error != 0) {
    result.Error = split.Error;
    return result;
  }
  Walk walk;
  // The empty component takes the last place, so that WalkToLast also enters the final directory:
  // "A\B\" walks A and B and leaves LastComponent empty.
  if (split.EndsInSeparator) split.Components.emplace_back();
  if ((result.Error = WalkToLast(split, walk)) != 0) return result;
  result.Directory = walk.Directory;
  if (!split.Components.empty()) result.LastComponent = split.Components.back();
  return result;
}
