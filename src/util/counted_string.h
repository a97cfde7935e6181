// A text as the BBS stores and the program handles it: a length byte and
// at most 255 single-byte characters (code page 437). Results that would
// grow past 255 characters are cut.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

struct CountedString {
  static constexpr int Capacity = 255;

  uint8_t Length = 0;
  // Only the first Length characters are meaningful; the rest is never read,
  // so it is not cleared (texts are made and copied for every field shown).
  char Chars[Capacity];

  CountedString() = default;
  CountedString(std::string_view text);  // cut at 255 characters
  CountedString(const char* text) : CountedString(std::string_view(text)) {}
  CountedString(const std::string& text) : CountedString(std::string_view(text)) {}

  // A text of one character.
  static CountedString Of(uint8_t ch);

  std::string_view View() const { return {Chars, Length}; }
  std::string Str() const { return std::string(Chars, Length); }
  int Size() const { return Length; }
  bool Empty() const { return Length == 0; }

  // Character at a 1-based position, as the program's texts count; 0 when
  // the position lies outside the text.
  uint8_t At(int pos) const { return pos < 1 || pos > Length ? 0 : static_cast<uint8_t>(Chars[pos - 1]); }
  // Replaces the character at a 1-based position inside the text.
  void Set(int pos, uint8_t ch) {
    if (pos >= 1 && pos <= Length) Chars[pos - 1] = static_cast<char>(ch);
  }

  void Append(uint8_t ch);             // ignored once the text is full
  void Append(std::string_view text);  // cut at 255 characters
  void Truncate(int length);           // keeps the first length characters

  // Characters from a 1-based position, at most count of them.
  CountedString Sub(int pos, int count) const;
  // 1-based position of the first occurrence at or after from, or 0.
  int Find(std::string_view needle, int from = 1) const;

  bool operator==(const CountedString& other) const { return View() == other.View(); }
  // Byte by byte as unsigned values; when equal so far the shorter is smaller.
  std::strong_ordering operator<=>(const CountedString& other) const;
};

CountedString operator+(const CountedString& a, const CountedString& b);
