// Sets of block numbers, one bit per block: what a walk of a chain has met,
// so that a chain leading back into itself ends instead of going round for
// ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bit k of the words; the words grow as blocks are marked.
bool BlockMarked(const std::vector<uint64_t>& bits, int64_t k);
void MarkBlock(std::vector<uint64_t>& bits, int64_t k);

// The blocks met by one walk. It is kept between walks, and only the bits
// a walk set are cleared after it, so a walk costs its own length, not the
// file's.
struct WalkBlocks {
  std::vector<uint64_t> Bits;
  std::vector<int32_t> Met;  // the same as a list, to clear them
};

bool InWalk(const WalkBlocks& walk, int32_t k);
void AddToWalk(WalkBlocks& walk, int32_t k);
// Empties the set for the next walk.
void ClearWalk(WalkBlocks& walk);
// Whether a chain goes on to block k: a link that leads outside the file's
// blocks or back into this walk ends it.
bool WalkGoesOn(const WalkBlocks& walk, int32_t k, int64_t blocks);
