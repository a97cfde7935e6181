// AreaOutcome: what one area's pass did, counted by kind, for the run report.
// The counts are made where the change is made (the checks, the formatter,
// the imports, the sort, the pack), never by a second look at the files.
// A count is the number of records (or list entries) it applies to: a record
// whose size and date both changed counts once in each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commit/commit_state.h"

struct ChangeCounts {
  int64_t Offline = 0;     // listed files whose offline flag was set
  int64_t Online = 0;      // listed files whose offline flag was cleared
  int64_t Size = 0;        // sizes refreshed from disk
  int64_t Date = 0;        // dates refreshed from disk
  int64_t Points = 0;      // download points refreshed
  int64_t Formatted = 0;   // records whose description the formatter changed
  int64_t Uppercased = 0;  // one-line descriptions upper-cased (and changed)
  int64_t Stripped = 0;    // records whose colour codes were stripped
  int64_t Diz = 0;         // descriptions read from an archive's FILE_ID.DIZ or DESC.SDI
  int64_t Imported = 0;    // list entries added to the listing
  int64_t Duplicates = 0;  // list entries passed over as already listed
  int64_t Missing = 0;     // list entries passed over because their file is not on disk
  int64_t Rejected = 0;    // list entries passed over because their name cannot name one file there, or names a list

  void Add(const ChangeCounts& other);
  bool Any() const;
};

// What the treatments did to one record's descriptions, the one-line
// description and its extended lines together: a record counts once for
// each kind, however many of its lines changed.
struct DescriptionChanges {
  bool Formatted = false;
  bool Uppercased = false;
  bool Stripped = false;
};

void CountDescriptionChanges(ChangeCounts& counts, const DescriptionChanges& changes);
// Adds what another treatment of the same record changed.
void AddDescriptionChanges(DescriptionChanges& changes, const DescriptionChanges& more);

// A list entry the import passed over, told by name in the report, so that
// a run from cron leaves a record of what it did not import.
struct PassedOverEntry {
  std::string List;    // the list's file name, FILES.BBS
  int64_t Line = 0;    // the entry's line in the list, from 1
  std::string Name;    // the file name as the list gives it
  std::string Reason;  // "duplicate", "missing", "refused" or "names a list"
};

struct AreaOutcome {
  int64_t Position = 0;  // 0-based position in FAREAS.DAT, as /#: counts (the screen shows it + 1)
  std::string Name;      // the area's name as the BBS stores it
  std::string Listing;   // the listing name (UTILS for UTILS.FB)
  std::string Skipped;   // empty, or why it was passed over: "cd-rom", "range", "files do not open"
  std::vector<std::string> Warnings;
  ChangeCounts Changed;
  std::vector<PassedOverEntry> PassedOver;  // every entry counted in Duplicates, Missing or Rejected
  bool Sorted = false;                      // the listing was (in a dry run: would be) written in sorted order
  int64_t Moved = 0;                        // records the sort put at another position (0: the order stayed)
  bool NoSpaceToSort = false;               // the sort or the pack was not committed for want of disk space
  int64_t BlocksDropped = 0;                // extended-description blocks the pack left out
  int64_t BlocksKept = 0;                   // blocks no record reaches that the pack left in place
  KeptBlocksReason KeptWhy = KeptBlocksReason::None;
  bool PackPutOff = false;  // the .FBE ended in a block another program was writing: not packed
};
