/*
 * Collects the listed files found on disk, then narrows them by size, hash and bytes to groups of
 * equal contents, printed as text or JSON. The groups hold pointers into the collected vector, so
 * collecting must be finished before grouping starts, and the vector must not change afterwards. A
 * file or listing that cannot be read is warned about and skipped, and the run's flag carries that
 * to the exit code while the work goes on.
 */
#include "bulk/dupes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bbsdata/listing_records.h"
#include "bulk/files_output.h"
#include "bulk/same_content.h"
#include "host/files/content_file.h"
#include "host/io/dos_error.h"
#include "host/names/dos_path.h"
#include "host/process/terminal.h"
#include "tool/tool_exit_codes.h"
#include "util/text.h"

using nlohmann::json;

namespace {

// One listed file that is on disk.
struct ListedFile {
  int64_t Area = 0;           // 0-based position in FAREAS.DAT
  CountedString ListingName;  // the area's
  CountedString Name;         // as stored
  std::string Path;           // host path
  // Gives the size for the first grouping, and device and inode to recognise one file listed
  // twice.
  ContentFacts Facts;
};

struct DupesRun {
  std::vector<ListedFile> Files;
  bool Failed = false;
};

std::string Utf8Of(const CountedString& text) { return Cp437TextToUtf8(text.View()); }

// Takes the blanks out of a stored name, so that "FILE    .ZIP" prints as "FILE.ZIP".
std::string ListWord(const CountedString& stored) { return RemoveChar(stored, ' ').Str(); }

void Unreadable(DupesRun& run, const std::string& what, int err) {
  Warn("cannot read " + what + ": " + DosErrorMeaning(err) + "; passed over");
  run.Failed = true;
}

// A file the listing names, looked up on disk; one flagged offline may
// well be missing and is passed over without a word.
void NoteListedFile(DupesRun& run, int64_t k, const AreaRecord& area, const FileRecord& record) {
  ListedFile file{k, area.ListingName(), record.Name(), "", {}};
  CountedString dosName = area.FilePath() + record.Name();
  HostPathResult host = ResolveDosPath(dosName);
  bool offline = (record.Flags() & FlagOffline) != 0;
  // Neither case sets Failed, so a listed file that is missing does not by itself change the exit
  // code.
  if (host.Error != 0 || !host.Exists) {
    if (!offline) {
      Warn(AreaLabel(k, area) + ": " + area.FilePath().Str() + ListWord(record.Name()) +
           " is not on disk; passed over");
    }
    return;
  }
  file.Path = host.Path;
  if (int err = ContentFactsOf(file.Path, file.Facts)) {
    Unreadable(run, file.Path, err);
    return;
  }
  if (!file.Facts.Regular) {
    Warn(AreaLabel(k, area) + ": " + file.Path + " is not a regular file; passed over");
    run.Failed = true;
    return;
  }
  run.Files.push_back(std::move(file));
}

void CollectArea(DupesRun& run, ToolBbs& bbs, int64_t k) {
  AreaRecord area;
  if (!ReadToolArea(bbs, k, area)) return;
  CountedString name = ListingFileName(area, ".FB");
  RecordFile listing;
  // An area without a listing has nothing to compare and is no failure.
  if (int err = OpenRecordFileForReading(listing, name, FileRecord::Size)) {
    if (err != DosFileNotFound) Unreadable(run, name.Str(), err);
    return;
  }
  RecordRunReader reader;
  BeginRecordRun(reader, listing, FileRecord::Size);
  FileRecord record;
  while (const uint8_t* bytes = NextRunRecord(reader)) {
    // The bytes lie in the reader's buffer, which a later refill overwrites, so the record takes a
    // copy.
    std::copy(bytes, bytes + FileRecord::Size, record.Bytes.begin());
    NoteListedFile(run, k, area, record);
  }
  // Files taken before the read error stay in the run and are still compared.
  if (reader.Error != 0) Unreadable(run, name.Str(), reader.Error);
  CloseQuietly(listing);
}

using Group = std::vector<const ListedFile*>;

// An inode number is unique only within its device, so both must match.
bool SameFile(const ListedFile& a, const ListedFile& b) {
  return a.Facts.Device == b.Facts.Device && a.Facts.Inode == b.Facts.Inode;
}

// Splits files of one size and hash into groups of equal bytes. A file
// listed twice (same device and inode) is equal to itself unread.
void SplitByBytes(DupesRun& run, Group files, std::vector<Group>& groups) {
  // Each round compares the files with the first: equal ones form a group, the others go into the
  // next round. A1 B1 A2 B2 C gives {A1, A2}, then {B1, B2}, and C left alone ends the loop. A
  // round takes out at least the first file, so the loop ends.
  while (files.size() > 1) {
    const ListedFile* first = files.front();
    Group same{first}, rest;
    bool firstFailed = false;
    for (size_t i = 1; i < files.size() && !firstFailed; ++i) {
      bool equal = SameFile(*first, *files[i]);
      std::string failed;
      if (!equal) {
        if (int err = CompareContent(first->Path, files[i]->Path, equal, failed)) {
          Unreadable(run, failed, err);
          // When the first file is the unreadable one, the round stops and its partial result is
          // dropped; another unreadable file is just left out of both groups.
          firstFailed = failed == first->Path;
          continue;
        }
      }
      (equal ? same : rest).push_back(files[i]);
    }
    if (firstFailed) {
      // The others are still compared among themselves.
      files.erase(files.begin());
      continue;
    }
    if (same.size() > 1) groups.push_back(std::move(same));
    files = std::move(rest);
  }
}

// The files of one size, by hash; each inode is read once.
void SplitBySize(DupesRun& run, const Group& sized, std::vector<Group>& groups) {
  std::map<uint64_t, Group> byHash;
  // Listings of one inode share a size, so a map per size is enough to find its hash again.
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> hashOfInode;
  for (const ListedFile* file : sized) {
    auto inode = std::make_pair(file->Facts.Device, file->Facts.Inode);
    auto known = hashOfInode.find(inode);
    uint64_t hash = 0;
    if (known != hashOfInode.end()) {
      hash = known->second;
    } else if (int err = HashContent(file->Path, hash)) {
      Unreadable(run, file->Path, err);
      continue;
    }
    hashOfInode[inode] = hash;
    // A hash only narrows the candidates, since different contents can share one; SplitByBytes
    // decides.
    byHash[hash].push_back(file);
  }
  for (auto& [hash, files] : byHash) {
    if (files.size() > 1) SplitByBytes(run, files, groups);
  }
}

std::vector<Group> EqualGroups(DupesRun& run) {
  std::map<int64_t, Group> bySize;
  // Files go in by collection order and the later splits keep it, so a group's front is its
  // earliest listing, and comparing the front addresses sorts the groups by area and position.
  for (const ListedFile& file : run.Files) bySize[file.Facts.Size].push_back(&file);
  std::vector<Group> groups;
  for (auto& [size, files] : bySize) {
    if (files.size() > 1) SplitBySize(run, files, groups);
  }
  // In the order of the areas and listings, as the BBS shows them.
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.front() < b.front(); });
  return groups;
}

void EmitText(const std::vector<Group>& groups) {
  for (const Group& group : groups) {
    Emit(std::to_string(group.size()) + " files of " + std::to_string(group.front()->Facts.Size) +
         " bytes with the same contents:\n");
    for (const ListedFile* file : group) {
      Emit("  area " + std::to_string(file->Area + 1) + " " + Utf8Of(file->ListingName) + "  " +
           Utf8Of(CountedString(ListWord(file->Name))) + "  " + file->Path + "\n");
    }
  }
  Emit(groups.empty() ? "No two listed files have the same contents.\n"
                      : std::to_string(groups.size()) + (groups.size() == 1 ? " group" : " groups") +
                            " of files with the same contents.\n");
}

void EmitJson(const std::vector<Group>& groups) {
  // Without groups the output is an empty array, so it is still valid JSON.
  json out = json::array();
  for (const Group& group : groups) {
    json members = json::array();
    for (const ListedFile* file : group) {
      // The area counts from 1 and the position from 0; the name keeps the blanks that the text
      // form drops.
      members.push_back({{"area", file->Area + 1},
                         {"position", file->Area},
                         {"listing", Utf8Of(file->ListingName)},
                         {"name", Utf8Of(file->Name)},
                         {"path", file->Path},
                         {"size", file->Facts.Size}});
    }
    out.push_back(std::move(members));
  }
  // A host path need not be UTF-8: bytes that are not come out as U+FFFD.
  Emit(out.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

}  // namespace

int RunDupes(ToolBbs& bbs, const DupesOptions& options) {
  DupesRun run;
  for (int64_t k = 0; k < bbs.AreaCount; ++k) CollectArea(run, bbs, k);
  std::vector<Group> groups = EqualGroups(run);
  if (options.Json) {
    EmitJson(groups);
  } else {
    EmitText(groups);
  }
  EmitFlush();
  return groups.empty() && !run.Failed ? ToolExitOk : ToolExitFindings;
}
