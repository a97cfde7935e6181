/*
 * Packs 64 blocks to a word, so block 70 is bit 6 of word 1; a block past the last word counts as
 * unmarked.
 */
#include "util/block_set.h"

bool BlockMarked(const std::vector<uint64_t>& bits, int64_t k) {
  size_t word = static_cast<size_t>(k) / 64;
  return word < bits.size() && ((bits[word] >> (k % 64)) & 1) != 0;
}

void MarkBlock(std::vector<uint64_t>& bits, int64_t k) {
  size_t word = static_cast<size_t>(k) / 64;
  if (word >= bits.size()) bits.resize(word + 1, 0);
  bits[word] |= uint64_t{1} << (k % 64);
}

bool InWalk(const WalkBlocks& walk, int32_t k) { return BlockMarked(walk.Bits, k); }

void AddToWalk(WalkBlocks& walk, int32_t k) {
  MarkBlock(walk.Bits, k);
  walk.Met.push_back(k);
}

void ClearWalk(WalkBlocks& walk) {
  // Zeroing whole words loses nothing, as blocks added by AddToWalk are all in Met and the set is
  // being emptied.
  for (int32_t k : walk.Met) walk.Bits[static_cast<size_t>(k) / 64] = 0;
  walk.Met.clear();
}

bool WalkGoesOn(const WalkBlocks& walk, int32_t k, int64_t blocks) { return k >= 0 && k < blocks && !InWalk(walk, k); }
