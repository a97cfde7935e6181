#include "bulk/unlisted.h"

#include <map>
#include <set>
#include <string_view>

#include "bulk/files_output.h"
#include "bulk/ignore_file.h"
#include "bulk/list_name.h"
#include "bulk/listed_names.h"
#include "bulk/pending_lists.h"
#include "host/files/whole_file.h"
#include "host/io/dos_error.h"
#include "host/names/dir_listing.h"
#include "host/names/dos_path.h"
#include "host/names/wildcard.h"
#include "host/process/shell_pattern.h"
#include "import/files_bbs_import.h"
#include "tool/tool_exit_codes.h"
#include "util/name_match.h"
#include "util/text.h"

namespace {

constexpr const char* ListPattern = "FILES.BB?";
constexpr const char* ListLineEnd = "\r\n";  // a list on the BBS's disk is a DOS text file

// What ZELK itself leaves in a directory while it works.
constexpr std::string_view TemporaryPatterns[] = {"*.$B", "*.$BE", "$$ZELK$$.*"};

// The names a list may take, in the order they are tried.
constexpr const char* ListNames[] = {"FILES.BBS", "FILES.BB1", "FILES.BB2", "FILES.BB3", "FILES.BB4",
                                     "FILES.BB5", "FILES.BB6", "FILES.BB7", "FILES.BB8", "FILES.BB9"};

struct UnlistedRun {
  const UnlistedOptions* Options = nullptr;
  ListedNames Listed;
  std::vector<std::string> Ignore;
  std::set<std::string> Directories;  // host directories already looked at
  bool Failed = false;
};

bool IsTemporary(std::string_view name) {
  for (std::string_view pattern : TemporaryPatterns) {
    if (WildcardMatch(pattern, name)) return true;
  }
  return false;
}

// Why an entry of the directory is not offered, before its name is looked
// at: empty when it is an ordinary file.
std::string KindReason(const HostEntry& entry) {
  if (entry.Name[0] == '.') return "a hidden file";
  switch (entry.Kind) {
    case HostEntryKind::Regular:
      break;
    case HostEntryKind::Directory:
      return "a directory";
    case HostEntryKind::Link:
      return "a link";
    case HostEntryKind::Other:
      return "not a regular file";
  }
  if (WildcardMatch(ListPattern, entry.Name)) return "a list that zelk /I imports";
  if (IsTemporary(entry.Name)) return "a temporary file of ZELK";
  return "";
}

std::string IgnoreReason(const UnlistedRun& run, const std::string& name) {
  for (const std::string& pattern : run.Ignore) {
    if (ShellPatternMatch(pattern, name)) return "matches the ignore pattern " + pattern;
  }
  return "";
}

struct Candidate {
  std::string HostName;
  std::string Word;
};

// The ordinary files that no listing holds; every other entry is named on
// standard error with why it is passed over.
std::vector<Candidate> UnlistedFiles(const UnlistedRun& run, const std::string& label,
                                     const std::vector<HostEntry>& entries, const PendingNames& pending) {
  std::vector<Candidate> found;
  std::map<std::string, int> sameName;  // upper-cased word -> files that have it
  for (const HostEntry& entry : entries) {
    std::string reason = KindReason(entry);
    if (reason.empty()) reason = IgnoreReason(run, entry.Name);
    std::string word;
    if (reason.empty()) word = ListWordFor(entry.Name, reason);
    if (!reason.empty()) {
      Warn(label + ": " + QuotedName(entry.Name) + " passed over: " + reason);
      continue;
    }
    CountedString listing = ListingNameOf(CountedString(word));
    if (IsListed(run.Listed, listing)) continue;
    if (IsPending(pending, listing)) {
      Warn(label + ": " + QuotedName(entry.Name) + " passed over: a list in the directory names it already");
      continue;
    }
    ++sameName[UpperAscii(word)];
    found.push_back({entry.Name, word});
  }
  std::erase_if(found, [&](const Candidate& c) {
    if (sameName[UpperAscii(c.Word)] == 1) return false;
    Warn(label + ": " + QuotedName(c.HostName) +
         " passed over: another file of the directory has the same DOS name in another letter case");
    return true;
  });
  return found;
}

std::string ListText(const std::vector<Candidate>& files, const char* lineEnd) {
  std::string text;
  for (const Candidate& c : files) text += c.Word + lineEnd;
  return text;
}

bool NameTaken(const std::vector<HostEntry>& entries, std::string_view name) {
  for (const HostEntry& entry : entries) {
    if (SameIgnoringCase(entry.Name, name)) return true;
  }
  return false;
}

// The list goes in whole under the first free name; an existing list is
// never touched.
void WriteList(UnlistedRun& run, const std::string& label, const AreaRecord& area,
               const std::vector<HostEntry>& entries, const std::vector<Candidate>& files) {
  std::string text = ListText(files, ListLineEnd);
  for (const char* name : ListNames) {
    if (NameTaken(entries, name)) continue;
    CountedString dosName = area.FilePath() + name;
    int err = CreateWholeFile(dosName, text);
    if (err == DosAccessDenied && ResolveDosPath(dosName).Exists) continue;  // made meanwhile by someone else
    if (err != 0) {
      Warn(label + ": cannot write " + dosName.Str() + ": " + DosErrorMeaning(err));
      run.Failed = true;
      return;
    }
    Warn(label + ": " + std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") + " in " +
         dosName.Str());
    return;
  }
  Warn(label + ": FILES.BBS and FILES.BB1 to FILES.BB9 are all there already; nothing written");
  run.Failed = true;
}

void EmitList(const std::string& label, const AreaRecord& area, const std::vector<Candidate>& files) {
  // A line whose first word has no dot: the import passes it over.
  Emit("; " + label + " " + area.FilePath().Str() + "\n");
  Emit(ListText(files, "\n"));
}

// False when the directory is one an earlier area has, or cannot be read.
bool ReadAreaDirectory(UnlistedRun& run, const std::string& label, const AreaRecord& area,
                       std::vector<HostEntry>& entries) {
  HostDirectoryResult dir = ResolveDosDirectory(area.FilePath() + "*.*");
  int err = dir.Error;
  if (err == 0 && !run.Directories.insert(dir.Directory).second) {
    Warn(label + ": " + area.FilePath().Str() + " was looked at already, for an area before it");
    return false;
  }
  if (err == 0) err = ListHostDirectory(dir.Directory, entries);
  if (err != 0) {
    Warn(label + ": cannot read " + area.FilePath().Str() + ": " + DosErrorMeaning(err));
    run.Failed = true;
  }
  return err == 0;
}

void UnlistedInArea(UnlistedRun& run, ToolBbs& bbs, int64_t k) {
  AreaRecord area;
  if (!ReadToolArea(bbs, k, area)) return;
  std::string label = AreaLabel(k, area);
  std::vector<HostEntry> entries;
  if (!ReadAreaDirectory(run, label, area, entries)) return;
  PendingNames pending;
  ReadPendingLists(area.FilePath(), entries, pending);
  std::vector<Candidate> files = UnlistedFiles(run, label, entries, pending);
  if (files.empty()) return;
  if (run.Options->Write) {
    WriteList(run, label, area, entries, files);
  } else {
    EmitList(label, area, files);
  }
}

}  // namespace

int RunUnlisted(ToolBbs& bbs, const UnlistedOptions& options) {
  UnlistedRun run;
  run.Options = &options;
  std::vector<int64_t> areas;
  std::string error;
  if (!SelectAreas(bbs, options.Areas, areas, error)) {
    Warn(error);
    return ToolExitUsage;
  }
  if (!options.IgnoreFile.empty() && !ReadIgnorePatterns(options.IgnoreFile, run.Ignore, error)) {
    Warn(error);
    return ToolExitUsage;
  }
  std::vector<std::string> problems;
  CollectListedNames(bbs, run.Listed, problems);
  for (const std::string& p : problems) Warn(p);
  if (!problems.empty() && options.Write) {
    // Files listed there would be offered again.
    Warn("nothing written: what the BBS lists is not known in full");
    return ToolExitFindings;
  }
  if (!problems.empty()) run.Failed = true;
  for (int64_t k : areas) UnlistedInArea(run, bbs, k);
  EmitFlush();
  return run.Failed ? ToolExitFindings : ToolExitOk;
}
