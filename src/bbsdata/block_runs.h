// Reading and writing the blocks of one extended-description chain in runs:
// blocks that lie one after another in the .FBE cost one system call
// together instead of one each. The BBS writes an upload's chain in one
// piece at the end of the file and a packed file holds every chain in
// order, so most chains are such runs.
#pragma once

#include <array>
#include <cstdint>

#include "bbsdata/listing_records.h"
#include "host/files/record_file.h"

// The most blocks one call reads or writes.
constexpr int64_t BlockRunLength = 8;

// The blocks read ahead for the chain being walked. It holds the chain's
// own blocks only: it is emptied before each chain, so that a block one
// chain changed is read afresh by the next.
struct BlockWindow {
  std::array<ExtDescRecord, BlockRunLength> Blocks{};
  int64_t First = 0;  // the block number of Blocks[0]
  int64_t Held = 0;   // how many were read
  // How far the last chain ran on from its start block by block: so many
  // are read at the start of the next (at least one), since the chains of
  // one file tend to lie alike (one after another, or crossing the file).
  int64_t StartRun = 1;
  int64_t Current = -1;    // the block last handed out
  int64_t RunSoFar = 0;    // blocks of this chain one after another from its start
  bool RunBroken = false;  // a link of this chain went elsewhere
};

// Empties the window for a new chain, learning from the one before.
void BeginChainRead(BlockWindow& window);
// Block k of the file, of blocks (k below it: the caller has checked the
// link). Out of the window when it holds it, else read with the blocks
// after it: a whole run when the chain came to k from k - 1, else as many
// as the last chain's start showed, never at or past blocks. Ends the run
// as a single read would when the file holds no whole block k.
void ReadChainBlock(BlockWindow& window, RecordFile& file, int64_t k, int64_t blocks, ExtDescRecord& block);

// Changed blocks not yet written: consecutive ones, written in one call.
struct BlockWrites {
  std::array<ExtDescRecord, BlockRunLength> Blocks{};
  int64_t First = 0;
  int64_t Held = 0;
};

// Block k is to be written: joins the run held when it comes right after
// it, else the run held is written first. A block not changed must not be
// queued, and a chain whose block k was not changed writes the run held
// before it goes on (WriteHeldBlocks), so that no write covers a block the
// program did not change.
void QueueBlockWrite(BlockWrites& writes, RecordFile& file, int64_t k, const ExtDescRecord& block);
// Writes the run held, if any.
void WriteHeldBlocks(BlockWrites& writes, RecordFile& file);
