// Walking an extended-description chain that may be damaged: a start or a
// NextBlock outside the file, or a chain that leads back into itself, ends
// the walk and says why, so that no file can make the viewer loop or read
// past its end.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/listing_records.h"
#include "host/files/record_file.h"
#include "util/block_set.h"

enum class ChainEnd {
  NoChain,          // ExtDescStart is -1
  Normal,           // the last block's NextBlock is -1
  StartOutOfRange,  // ExtDescStart names no block of the file
  PastEnd,          // a NextBlock names no block of the file
  Loop,             // a NextBlock leads back to a block of the same chain
  ReadError,        // a block could not be read
};

struct ChainWalk {
  RecordFile* File = nullptr;
  int64_t Blocks = 0;
  WalkBlocks InWalk;                 // blocks met by the current walk
  std::vector<uint64_t> Referenced;  // blocks met by any walk of the area
  int32_t Current = -1;              // the block last read
  ChainEnd End = ChainEnd::NoChain;
  int32_t Pointer = -1;    // the pointer that ended the walk
  int64_t BlocksRead = 0;  // in the current walk
};

// Ready to walk the chains of a file of that many blocks (none when file is
// null).
void BeginChains(ChainWalk& walk, RecordFile* file, int64_t blocks);
// Reads the chain's first block; false when there is none (End says why).
bool FirstChainBlock(ChainWalk& walk, int32_t start, ExtDescRecord& block);
// Reads the block after the one last read; false at the end (End says why).
bool NextChainBlock(ChainWalk& walk, ExtDescRecord& block);
// True when a walk of this area has read block k.
bool BlockReferenced(const ChainWalk& walk, int64_t k);
// The number of lines a block shows: up to its last non-empty line.
int ShownLineCount(const ExtDescRecord& block);
