#include "host/names/dir_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host/faults/dry_run_overlay.h"
#include "host/io/dos_error.h"
#include "host/names/dir_cache.h"
#include "host/names/dos_path.h"
#include "host/names/wildcard.h"
#include "util/text.h"

namespace {

bool HasWildcards(std::string_view name) { return name.find_first_of("?*") != std::string_view::npos; }

// The upper-cased name a pattern without wildcards matches. A dot with no
// extension after it goes, as the open drops it, so that a host name
// ending in a dot, which the open cannot reach, is not found either.
std::vector<std::string> PlainNameKeys(std::string_view name) {
  size_t dot = name.find('.');
  if (dot != std::string_view::npos && dot > 0 && dot + 1 == name.size()) name.remove_suffix(1);
  return {UpperAscii(name)};
}

// The upper-cased names a pattern with one '?' and no '*' can match: the
// '?' as every character a host name may hold there, and as nothing when it
// ends its part. A few hundred hash lookups instead of a look at every file
// of a directory that many areas may share (FILES.BB? in each of them).
bool OneCharacterKeys(std::string_view pattern, std::vector<std::string>& keys) {
  size_t mark = pattern.find('?');
  if (pattern.find('*') != std::string_view::npos || pattern.find('?', mark + 1) != std::string_view::npos) {
    return false;
  }
  std::string upper = UpperAscii(pattern);
  auto add = [&](const std::string& name) {
    for (std::string& key : PlainNameKeys(name)) keys.push_back(std::move(key));
  };
  for (int ch = 1; ch < 256; ++ch) {
    if (ch == '/' || ch == '.' || (ch >= 'a' && ch <= 'z')) continue;
    upper[mark] = char(ch);
    add(upper);
  }
  bool endsPart = mark + 1 == pattern.size() || pattern[mark + 1] == '.';
  if (endsPart) add(std::string(pattern.substr(0, mark)) + std::string(pattern.substr(mark + 1)));
  return true;
}

// Another program may have renamed or deleted a file since the cache last
// looked; a plain name is therefore confirmed on disk, which costs one stat.
// Returns true when a name was not there, after the cache has looked again.
bool DropVanished(const std::string& directory, std::vector<std::string>& names) {
  bool vanished = false;
  std::erase_if(names, [&](const std::string& name) {
    std::string path = directory + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return !S_ISREG(st.st_mode);
    if (errno == ENOENT) NoteNameMissing(path);
    vanished = true;
    return true;
  });
  return vanished;
}

// The candidate host names of a directory search, before the pattern test.
// A wildcard search checks the directory for changes first; a plain name is
// looked up in the cache and confirmed, and asked for once more when the
// cache's spelling was gone (a file renamed in letter case only is there).
int DiskCandidates(const std::string& directory, std::string_view pattern, std::vector<std::string>& keys,
                   std::vector<std::string>& names) {
  if (HasWildcards(pattern)) {
    if (OneCharacterKeys(pattern, keys)) return CachedFilesNamedChecked(directory, keys, names);
    return CachedFiles(directory, names);
  }
  keys = PlainNameKeys(pattern);
  int err = CachedFilesNamed(directory, keys, names);
  if (err == 0 && DropVanished(directory, names) && (err = CachedFilesNamed(directory, keys, names)) == 0) {
    DropVanished(directory, names);
  }
  return err;
}

// In a dry run, the names as the run has left them.
int Candidates(const std::string& directory, std::string_view pattern, std::vector<std::string>& names) {
  std::vector<std::string> keys;
  int err = DiskCandidates(directory, pattern, keys, names);
  if (err == 0 && OverlayOn) OverlayNames(directory, keys.empty() ? nullptr : &keys, names);
  return err;
}

}  // namespace

int FindFiles(const CountedString& pattern, std::vector<CountedString>& names) {
  names.clear();
  HostDirectoryResult where = ResolveDosDirectory(pattern);
  if (where.Error != 0) return where.Error;
  if (where.LastComponent.empty()) return DosNoMoreFiles;
  std::vector<std::string> candidates;
  if (int err = Candidates(where.Directory, where.LastComponent, candidates)) {
    return DosErrorFromErrno(err, true);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates) {
    if (WildcardMatch(where.LastComponent, name)) names.emplace_back(name);
  }
  return names.empty() ? DosNoMoreFiles : DosOk;
}
