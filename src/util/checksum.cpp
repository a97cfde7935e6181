/*
 * Hashes one run of bytes, seeded with the sum before it.
 */
#include "util/checksum.h"

#include <xxhash.h>

uint64_t ChainSum(uint64_t before, const uint8_t* bytes, size_t size) {
  return XXH3_64bits_withSeed(bytes, size, before);
}
