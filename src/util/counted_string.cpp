/*
 * Implements the bounded text on a fixed buffer, where Length alone marks the end and no
 * terminator is stored. Whatever would pass 255 characters is dropped without a signal.
 */
#include "util/counted_string.h"

#include <algorithm>
#include <cstring>

CountedString::CountedString(std::string_view text) {
  Length = static_cast<uint8_t>(std::min<size_t>(text.size(), Capacity));
  std::memcpy(Chars, text.data(), Length);
}

CountedString CountedString::Of(uint8_t ch) {
  CountedString s;
  s.Append(ch);
  return s;
}

void CountedString::Append(uint8_t ch) {
  if (Length < Capacity) Chars[Length++] = static_cast<char>(ch);
}

void CountedString::Append(std::string_view text) {
  // Limiting the copy to the room left also keeps Length from wrapping: with 250 characters held,
  // 10 more add 5 and Length ends at 255.
  size_t room = Capacity - Length;
  size_t n = std::min(room, text.size());
  std::memcpy(Chars + Length, text.data(), n);
  Length = static_cast<uint8_t>(Length + n);
}

void CountedString::Truncate(int length) {
  if (length < 0) length = 0;
  // A longer length changes nothing, so characters that were never set do not become part of the
  // text.
  if (length < Length) Length = static_cast<uint8_t>(length);
}

CountedString CountedString::Sub(int pos, int count) const {
  if (pos < 1) pos = 1;
  if (pos > Length || count <= 0) return {};
  // From position 4 of 5 characters, 5 - 4 + 1 = 2 are left, so a count of 10 gives 2.
  int n = std::min(count, Length - pos + 1);
  return CountedString(std::string_view(Chars + pos - 1, static_cast<size_t>(n)));
}

int CountedString::Find(std::string_view needle, int from) const {
  if (from < 1) from = 1;
  if (needle.empty() || from > Length) return 0;
  // The view counts from 0, hence 1 off going in and 1 added coming out.
  size_t at = View().find(needle, static_cast<size_t>(from - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::strong_ordering CountedString::operator<=>(const CountedString& other) const {
  int n = std::min(Length, other.Length);
  int c = std::memcmp(Chars, other.Chars, static_cast<size_t>(n));  // memcmp compares unsigned bytes
  if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return Length <=> other.Length;
}

CountedString operator+(const CountedString& a, const CountedString& b) {
  CountedString r = a;
  r.Append(b.View());
  return r;
}
