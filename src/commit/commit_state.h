// The state of an area's commit (commit/area_commit.h), as plain data, so
// that the area's context can hold it; only the commit's own calls look
// inside. What each field means is told in the numbered notes at the head
// of commit/area_commit.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/area_files.h"
#include "bbsdata/record_fields.h"
#include "host/files/record_file.h"

// The phases of a commit, in the header, in the order they are reached
// (the numbers are stored; Copied keeps its old number).
enum CommitPhase : uint8_t {
  Building = 0,  // staging: the next run drops the temporaries
  Complete = 1,  // marked: nothing live written yet; the next run copies it back
  Copied = 2,    // copied back: only the deletes are left
  Writing = 3,   // the live records are being written: merged with the image of note 8
  Pointed = 4,   // every record points at the staged copy of its chain (note 7)
};

// Which live file a commit was staged from, and its length then. Born
// tells a file apart from a later one that got the same inode.
struct LiveFileMark {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Bytes = 0;
  uint64_t Born = 0;
};

// The header of a staged commit: record 0 of <name>.$B (commit/commit_header.h).
struct CommitHeader {
  uint8_t Phase = Building;
  bool Pack = false;         // <name>.$BE belongs to the commit
  bool Sorted = false;       // the staged records are in another order than the live ones
  bool Move = false;         // the packed chains go down to their final places
  int64_t Records = 0;       // staged listing records, after the header
  int64_t TableRecords = 0;  // records of the source table after them
  int64_t ImageRecords = 0;  // the live records as read at the seal, after the table (sorted only)
  int64_t MapRecords = 0;    // the final place of each pack block, after the image
  int64_t PackBlocks = 0;    // blocks of <name>.$BE
  int64_t GapAt = 0;         // where the gap before it begins (the .FBE's end before it)
  int64_t StagingAt = 0;     // where the pack's staged copy lies in the live .FBE
  int64_t CutAt = -1;        // blocks the .FBE is cut to, or -1 for no cut
  int64_t CutIfBytes = 0;    // ... only while it is still this long
  int64_t KeptBlocks = 0;    // blocks no record reaches that the pack leaves in place
  LiveFileMark Listing;      // the live .FB
  LiveFileMark ExtDesc;      // the live .FBE
  uint64_t ListingSum = 0;   // of everything after the header in <name>.$B
  uint64_t PackSum = 0;      // of the pack blocks
};

// Why the pack left blocks that no record reaches in the .FBE.
enum class KeptBlocksReason {
  None,
  UploadMayBeUnderWay,  // the BBS wrote the file a short while before, or during the run
  PackGrew,             // the packed chains outgrew the blocks before them: the next pack ends it
  NotCut,               // another program held or grew the file's end: the next pack cuts it
};

// What CommitArea did, for the area's outcome.
struct CommitResult {
  bool Committed = false;        // the staged listing (and pack) replaced the live files
  bool NoSpace = false;          // abandoned for want of room: nothing of the area changed
  bool PackPutOff = false;       // abandoned: the .FBE ended in a block another program was writing
  bool LeftForLaterRun = false;  // marked, and left for the next run (CommitLeftText says why)
  int64_t BlocksDropped = 0;     // dead blocks the pack left out
  int64_t BlocksKept = 0;        // blocks no record reaches that the pack left in place
  KeptBlocksReason KeptWhy = KeptBlocksReason::None;
};

// One area's commit, from BeginStaging to CommitArea.
struct AreaCommit {
  bool Active = false;
  bool Pack = false;  // <name>.$BE belongs to the commit
  bool Hold = false;  // records held until the sort order is known
  // The area's files, for making the temporaries once they are needed
  // (note 13): until then none exist.
  AreaFiles* Live = nullptr;
  bool FilesMade = false;
  // A packed block that is not the live block of its number, linked as it
  // is: the pack would move something (note 13).
  bool Moves = false;
  RecordFile Staged;             // <name>.$B
  RecordFile PackFile;           // <name>.$BE
  std::vector<uint8_t> Pending;  // staged records not yet written, in pass order
  // What the pass changed in each staged record, in pass order; its pass
  // number is also the live record it was read from.
  std::vector<FieldSet> Changed;
  int64_t Written = 0;      // records written after the header
  uint64_t ListingSum = 0;  // of the records written so far
  uint64_t PackSum = 0;     // of the blocks packed so far
  int64_t PackedBlocks = 0;
  // One bit per live block a packed chain reached; the others are what the
  // pack may leave out (note 7).
  std::vector<uint64_t> Reached;
  // The .FBE's blocks when the area began, and whether an upload may then
  // have been on its way (the BBS wrote the file a short while before).
  int64_t BlocksAtStart = 0;
  bool ExtDescRecent = true;
  // Live pointers past the end of the .FBE that the pass found (listing
  // positions of start pointers, blocks whose link leads out): the staged
  // copy would give them a meaning, so they are ended first (note 7).
  std::vector<int64_t> BrokenStarts;
  std::vector<int32_t> BrokenLinks;
  int64_t Dropped = 0;          // dead blocks of the .FBE the pack leaves out
  std::vector<uint16_t> Order;  // the sort's order of the first records
  CommitHeader Header;          // as marked
};
