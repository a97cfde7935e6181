// Pure text operations on counted strings; none can fail. Positions count
// from 1; results longer than 255 characters are cut. Case changes touch the
// ASCII letters only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/counted_string.h"

// Drops "|" and backquote with the two characters after them and "^" with
// the one after it.
CountedString StripColourCodes(const CountedString& text);
CountedString UpperCase(const CountedString& text);
CountedString UpperCaseRange(const CountedString& text, uint8_t start, uint8_t count);
inline uint8_t UpperCaseChar(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}
// ASCII upper case of a host name or a word of a command line.
std::string UpperAscii(std::string_view text);
inline uint8_t LowerCaseChar(uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<uint8_t>(ch - 'A' + 'a') : ch;
}
// Cut to width, or filled on the right (PadRight) or left (PadLeft); a
// negative width gives the empty text.
CountedString PadRight(const CountedString& text, uint8_t fill, int16_t width);
CountedString PadLeft(const CountedString& text, uint8_t fill, int16_t width);
CountedString TrimLeading(const CountedString& text, uint8_t ch);
CountedString TrimTrailing(const CountedString& text, uint8_t ch);
CountedString RemoveChar(const CountedString& text, uint8_t ch);
CountedString ReplaceChar(const CountedString& text, uint8_t from, uint8_t to);
// Every occurrence replaced once; inserted text is never searched again.
CountedString ReplaceText(const CountedString& text, const CountedString& search, const CountedString& replacement);
CountedString IntToText(int32_t value);
// Decimal or "$" hexadecimal, optional blanks and sign in front, nothing
// after; -1 when the text is not such a number.
int32_t TextToInt(const CountedString& text);
// The same syntax, for callers to whom -1 is a value: false when the text is
// not a number.
bool ParseInteger(const CountedString& text, int32_t& value);
// The n-th blank-separated word, or the empty text.
CountedString ExtractWord(const CountedString& text, uint8_t n);
