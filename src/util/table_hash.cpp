#include "util/table_hash.h"

#include <xxhash.h>

#include <array>
#include <string>

#include "util/text.h"

uint64_t HashBytes(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

// Host names are at most 255 bytes; a longer text is upper-cased on the heap.
uint64_t HashUpperAscii(std::string_view bytes) {
  constexpr size_t Room = 256;
  std::array<char, Room> small;
  std::string large;
  char* upper = small.data();
  if (bytes.size() > Room) {
    large.resize(bytes.size());
    upper = large.data();
  }
  for (size_t i = 0; i < bytes.size(); ++i) upper[i] = static_cast<char>(UpperCaseChar(static_cast<uint8_t>(bytes[i])));
  return XXH3_64bits(upper, bytes.size());
}
