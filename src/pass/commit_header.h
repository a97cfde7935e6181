// The header of a staged commit: record 0 of <name>.$B. What the fields
// mean and when each is written is told in the notes at the head of
// pass/area_commit.cpp (notes 2 to 4).
#pragma once

#include <cstdint>

#include "bbsdata/listing_records.h"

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

FileRecord EncodeHeader(const CommitHeader& h);
// True when the record starts as this program's headers do.
bool HasCommitMagic(const FileRecord& r);
// False for anything this program did not write as a header: another
// magic number, an unknown phase, a header whose own checksum fails.
bool DecodeHeader(const FileRecord& r, CommitHeader& h);

// The pack block k's number in the live .FBE once copied back.
int32_t LiveBlockNumber(const CommitHeader& h, int32_t k);
// The .FBE blocks the copy-back writes up to: the in-place part, or the
// end of the overflow.
int64_t ExtDescBlocksNeeded(const CommitHeader& h);
