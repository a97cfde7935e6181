// The blocks of an area's .FBE as the extended-description walk reads and
// treats them: read ahead in windows of consecutive blocks, and the treated
// ones written back later, a run of consecutive changed blocks in one call.
// A /F pass over chains that lie one after another (an upload's chain, a
// packed file), or that cross the file in two streams (one ascending, one
// descending), then costs a few calls per window instead of a read and a
// write per block.
//
// Blocks are never changed in place by the BBS (it appends, and a chain it
// replaces stays as it was), so a block read ahead is the block as it is;
// should another program have rewritten one all the same, the write-back
// finds it changed since it was read and leaves that block as the other
// program wrote it (WriteHeldBlocks).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bbsdata/listing_records.h"
#include "host/files/record_file.h"

// The most blocks one window holds, and so one call reads or writes.
constexpr int64_t CacheWindowBlocks = 64;
// Blocks read for a chain met where no window reaches.
constexpr int64_t CacheFirstRead = 8;
constexpr size_t CacheWindowCount = 4;

// Consecutive blocks First .. First + Held - 1 of the file. Blocks holds
// them as the walk sees them (treated where it changed them); a block with
// its bit in Changed is to be written back, and Read holds it as read.
struct CacheWindow {
  std::vector<ExtDescRecord> Blocks;
  std::vector<ExtDescRecord> Read;
  int64_t First = 0;
  int64_t Held = 0;
  uint64_t Changed = 0;
  uint64_t LastUse = 0;
};

// The windows never overlap, so a block has one place in them.
struct BlockCache {
  std::array<CacheWindow, CacheWindowCount> Windows;
  uint64_t Clock = 0;
  std::vector<ExtDescRecord> OnDisk;  // a run read again before its write
};

// Block k of the file, of blocks (k below it: the caller has checked the
// link): out of a window when one holds it, else read with the blocks after
// it (or, when the window right after it holds k + 1, the blocks before
// it), never at or past blocks. Ends the run as a single read would when
// the file holds no whole block k.
void ReadCachedBlock(BlockCache& cache, RecordFile& file, int64_t k, int64_t blocks, ExtDescRecord& block);
// Block k, last read through the cache, is to be written as block, when
// that changes it; a block as it was read costs no write.
void QueueBlockWrite(BlockCache& cache, RecordFile& file, int64_t k, const ExtDescRecord& block);
// Writes every changed block held, each run of consecutive ones in one
// call, and keeps the windows.
void WriteHeldBlocks(BlockCache& cache, RecordFile& file);
// Writes what is held and forgets every window: the next read is fresh.
void EndBlockCache(BlockCache& cache, RecordFile& file);
