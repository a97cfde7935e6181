// The hash and the probing of the program's in-memory open-addressing tables
// (the directory cache's names, the index cache's keys): xxHash's XXH3 over
// the bytes, and linear probing over a power-of-two number of slots. Nothing
// stores a hash, so the function may change between versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

uint64_t HashBytes(std::string_view bytes);
// The hash of the bytes in ASCII upper case, for a table that finds a name
// in any letter case.
uint64_t HashUpperAscii(std::string_view bytes);

// The first slot to try for a hash, and the one after a slot, in a table of
// slotCount slots (a power of two).
inline size_t HomeSlot(uint64_t hash, size_t slotCount) { return static_cast<size_t>(hash) & (slotCount - 1); }
inline size_t NextSlot(size_t slot, size_t slotCount) { return (slot + 1) & (slotCount - 1); }
