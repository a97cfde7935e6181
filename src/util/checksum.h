// A 64-bit checksum of byte runs (XXH3), taken run after run: the sum of a
// run is seeded with the sum of everything before it, so the same runs in
// the same order give the same sum however they were written or read.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t ChainSum(uint64_t before, const uint8_t* bytes, size_t size);
