// AreaContext: what one area's pass works on and decides, owned by
// ProcessArea and passed by reference to each step of the pass (the checks,
// the treatment of descriptions, the imports, the sort, the pack). Nothing
// in it outlives the area: the next area starts from a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "bbsdata/area_files.h"
#include "bbsdata/block_cache.h"
#include "bbsdata/listing_records.h"
#include "commit/commit_state.h"
#include "runerror/text_file.h"
#include "state/area_outcome.h"
#include "state/run_context.h"
#include "util/block_set.h"

// The FILES.BBS list being imported and the line read ahead that is to be
// processed next.
struct OpenList {
  TextFile File;
  CountedString Held;
  bool Holding = false;
  int64_t Imported = 0;  // entries of this list written
};

// A name of the area's listing, 26 bytes: its normalised form (the sort
// key) and the Name field as stored.
struct ListedName {
  std::array<uint8_t, FileRecord::NameFieldBytes> Key{};
  std::array<uint8_t, FileRecord::NameFieldBytes> Stored{};
};

// One entry of the sort table (maint/sorting.h): a record's number in the
// listing and its key for the chosen field, a name as stored or a number.
struct SortEntry {
  uint16_t RecordNumber = 0;
  int32_t Number = 0;  // size, date or downloads, compared as signed
  std::array<uint8_t, FileRecord::NameFieldBytes> Name{};

  bool operator==(const SortEntry&) const = default;
};

// What the duplicate check knows of the area (import/duplicate_check.h):
// its listing's names, read once before its lists are imported, sorted by
// key, and the normalised names this pass appended.
struct AreaNames {
  std::vector<ListedName> Listed;
  std::unordered_set<std::string> Imported;
};

struct AreaContext {
  AreaContext(const RunContext& run, AreaFiles& files, AreaOutcome& outcome)
      : Run(run), Files(files), Outcome(outcome) {}

  const RunContext& Run;      // the run's settings, the same for every area
  AreaFiles& Files;           // the area's record and its open files
  bool SortThisArea = false;  // /S is on and the listing is sorted in this pass
  uint16_t SortCount = 0;     // the records the sort decision counted
  // One entry for each of those records while the area is sorted (maint/sorting.h).
  std::vector<SortEntry> SortTable;
  bool PackThisArea = false;  // /E is on and the disk had room for the pack
  // The blocks met by the walk of one chain, kept between walks.
  WalkBlocks Visited;
  // The .FBE's blocks read ahead and the treated ones not yet written
  // (bbsdata/block_cache.h).
  BlockCache Blocks;
  uint8_t CurrentBarCells = 0;  // cells of the status screen's bar for the area
  OpenList List;                // the list being imported (import/files_bbs_import.h)
  AreaNames Names;              // for the duplicate check of the imports
  // Imported records waiting for their blocks to be on disk (import/import_batch.h).
  std::vector<FileRecord> ImportBatch;
  AreaCommit Commit;  // the commit of a sorted or packed area (commit/area_commit.h)
  // The listing's records and the .FBE's blocks when the pass began, before
  // it appended anything. A record that was there then has no blocks at or
  // past BlocksAtStart, unless the pass gave it a chain of its own
  // (ChainOrigin::ThisPass, maint/ext_desc.h); -1 counts every block.
  int64_t RecordsAtStart = 0;
  int64_t BlocksAtStart = -1;
  // The area's files end inside a record: no import appends to them in this pass.
  bool AppendsPutOff = false;
  // What the pass changed, counted as it goes; the caller owns it, so that
  // a run that ends meanwhile still reports what was done.
  AreaOutcome& Outcome;
};
