// The state of an area's commit (pass/area_commit.h), as plain data, so
// that the area's context can hold it; only the commit's own calls look
// inside. What each field means is told in the numbered notes at the head
// of pass/area_commit.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/record_fields.h"
#include "host/record_file.h"

enum CommitPhase : uint8_t {
  Building = 0,  // staging: the next run drops the temporaries
  Complete = 1,  // marked: the next run copies it back
  Copied = 2,    // copied back: only the deletes are left
};

// Which live file a commit was staged from, and its length then.
struct LiveFileMark {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Bytes = 0;
};

// The header of a staged commit: record 0 of <name>.$B (pass/commit_header.h).
struct CommitHeader {
  uint8_t Phase = Building;
  bool Pack = false;        // <name>.$BE belongs to the commit
  bool Sorted = false;      // the staged records are in another order than the live ones
  int64_t Records = 0;      // staged listing records, after the header
  int64_t TableRecords = 0; // records of the source table after them
  int64_t PackBlocks = 0;   // blocks of <name>.$BE
  int64_t InPlace = 0;      // pack blocks written over the live .FBE from block 0
  int64_t OverflowAt = 0;   // where the others went, appended before the mark
  int64_t CutAt = -1;       // blocks the .FBE is cut to, or -1 for no cut
  int64_t CutIfBytes = 0;   // ... only while it is still this long
  LiveFileMark Listing;     // the live .FB
  LiveFileMark ExtDesc;     // the live .FBE
  uint64_t ListingSum = 0;  // of the staged records and the table
  uint64_t PackSum = 0;     // of the pack blocks
};

// One area's commit, from BeginStaging to CommitArea.
struct AreaCommit {
  bool Active = false;
  bool Pack = false;               // <name>.$BE belongs to the commit
  bool Hold = false;               // records held until the sort order is known
  RecordFile Staged;               // <name>.$B
  RecordFile PackFile;             // <name>.$BE
  std::vector<uint8_t> Pending;    // staged records not yet written, in pass order
  // What the pass changed in each staged record, in pass order; its pass
  // number is also the live record it was read from.
  std::vector<FieldSet> Changed;
  int64_t Written = 0;             // records written after the header
  uint64_t ListingSum = 0;         // of the records written so far
  uint64_t PackSum = 0;            // of the blocks packed so far
  int64_t PackedBlocks = 0;
  int64_t ReachedEnd = 0;          // 1 + the highest live block any packed chain reached
  // One bit per live block a packed chain reached; the others are what the
  // pack leaves out.
  std::vector<uint64_t> Reached;
  std::vector<uint16_t> Order;     // the sort's order of the first records
  CommitHeader Header;             // as marked
};
