/*
 * Follows a chain block by block, checking each pointer before it is read. InWalk is emptied when
 * a walk ends, not when one starts, so a chain is followed until false comes back before the next
 * begins. Referenced is kept across walks until BeginChains resets it.
 */
#include "bbsdata/chain_walk.h"

namespace {

constexpr int32_t EndOfChain = -1;

void FinishWalk(ChainWalk& walk, ChainEnd end, int32_t pointer) {
  walk.End = end;
  walk.Pointer = pointer;
  ClearWalk(walk.InWalk);
}

bool ValidBlock(const ChainWalk& walk, int32_t k) { return k >= 0 && k < walk.Blocks; }

bool ReadBlock(ChainWalk& walk, int32_t k, ExtDescRecord& block) {
  if (TryReadExtDescRecord(*walk.File, k, block) != 0) {
    FinishWalk(walk, ChainEnd::ReadError, k);
    return false;
  }
  // Marked only after a successful read, so an unreadable block does not count as referenced.
  AddToWalk(walk.InWalk, k);
  MarkBlock(walk.Referenced, k);
  walk.Current = k;
  ++walk.BlocksRead;
  return true;
}

}  // namespace

void BeginChains(ChainWalk& walk, RecordFile* file, int64_t blocks) {
  walk = ChainWalk{};
  walk.File = file;
  // With 0 blocks, any start other than -1 ends as StartOutOfRange and the null file is never
  // read.
  walk.Blocks = file == nullptr ? 0 : blocks;
}

bool FirstChainBlock(ChainWalk& walk, int32_t start, ExtDescRecord& block) {
  walk.BlocksRead = 0;
  walk.Current = -1;
  if (start == EndOfChain) {
    FinishWalk(walk, ChainEnd::NoChain, start);
    return false;
  }
  if (!ValidBlock(walk, start)) {
    FinishWalk(walk, ChainEnd::StartOutOfRange, start);
    return false;
  }
  return ReadBlock(walk, start, block);
}

bool NextChainBlock(ChainWalk& walk, ExtDescRecord& block) {
  int32_t next = block.NextBlock();
  if (next == EndOfChain) {
    FinishWalk(walk, ChainEnd::Normal, next);
    return false;
  }
  if (!ValidBlock(walk, next)) {
    FinishWalk(walk, ChainEnd::PastEnd, next);
    return false;
  }
  // Blocks 4, 7, then 4 again stop here with Pointer 4.
  if (InWalk(walk.InWalk, next)) {
    FinishWalk(walk, ChainEnd::Loop, next);
    return false;
  }
  return ReadBlock(walk, next, block);
}

bool BlockReferenced(const ChainWalk& walk, int64_t k) { return BlockMarked(walk.Referenced, k); }

int ShownLineCount(const ExtDescRecord& block) {
  // Lines count from 1; blank lines between filled ones still count.
  int count = ExtDescRecord::LineCount;
  while (count > 0 && block.Line(count).Empty()) --count;
  return count;
}
