// Little-endian field access on fixed-size byte records. Fields are read
// and written where the format puts them; every other byte is carried as it
// was, so bytes that nobody interprets survive every write.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/counted_string.h"

inline uint8_t GetU8(const uint8_t* b, size_t off) { return b[off]; }
inline uint16_t GetU16(const uint8_t* b, size_t off) { return static_cast<uint16_t>(b[off] | (b[off + 1] << 8)); }
inline int16_t GetI16(const uint8_t* b, size_t off) { return static_cast<int16_t>(GetU16(b, off)); }
inline uint32_t GetU32(const uint8_t* b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline int32_t GetI32(const uint8_t* b, size_t off) { return static_cast<int32_t>(GetU32(b, off)); }

inline void SetU8(uint8_t* b, size_t off, uint8_t v) { b[off] = v; }
inline void SetU16(uint8_t* b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void SetU32(uint8_t* b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void SetI32(uint8_t* b, size_t off, int32_t v) { SetU32(b, off, static_cast<uint32_t>(v)); }

// A counted string field of a record of recordSize bytes at offset off.
// Reading takes at most as many characters as the length byte says, and
// never more than the record holds after the length byte, whatever it says.
inline CountedString GetCounted(const uint8_t* b, size_t recordSize, size_t off) {
  size_t room = recordSize > off + 1 ? recordSize - off - 1 : 0;
  size_t n = std::min<size_t>(b[off], room);
  return CountedString(std::string_view(reinterpret_cast<const char*>(b + off + 1), n));
}
// A counted field of the given capacity, as a copy or as the characters in
// place: a length byte above it reads as the whole field, never into the
// next one.
inline std::string_view CountedFieldText(const uint8_t* b, size_t off, size_t capacity) {
  size_t n = std::min<size_t>(b[off], capacity);
  return std::string_view(reinterpret_cast<const char*>(b + off + 1), n);
}
inline CountedString GetCountedField(const uint8_t* b, size_t off, size_t capacity) {
  return CountedString(CountedFieldText(b, off, capacity));
}
// Writes the length byte and the characters, cut to capacity; the bytes
// beyond the new length are left as they were.
inline void SetCounted(uint8_t* b, size_t off, size_t capacity, const CountedString& s) {
  size_t n = std::min<size_t>(static_cast<size_t>(s.Length), capacity);
  b[off] = static_cast<uint8_t>(n);
  std::memcpy(b + off + 1, s.Chars, n);
}
// The same for a record this program creates: the characters beyond the
// new length are zero, whatever the field held before.
inline void SetCountedZeroFilled(uint8_t* b, size_t off, size_t capacity, const CountedString& s) {
  std::memset(b + off + 1, 0, capacity);
  SetCounted(b, off, capacity, s);
}
