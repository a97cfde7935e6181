#include "util/text.h"

#include <string>

namespace {

constexpr uint8_t Blank = ' ';

// How many characters a colour sequence starting with ch takes, the
// introducer included; 1 for an ordinary character.
int ColourSequenceLength(uint8_t ch) {
  if (ch == '|' || ch == '`') return 3;  // "|" or backquote and two digits
  if (ch == '^') return 2;               // "^" and one character
  return 1;
}

}  // namespace

CountedString StripColourCodes(const CountedString& text) {
  CountedString result;
  int pos = 1;
  while (pos <= text.Length) {
    uint8_t ch = text.At(pos);
    int length = ColourSequenceLength(ch);
    if (length == 1) result.Append(ch);
    pos += length;  // a sequence cut off by the end is dropped up to the end
  }
  return result;
}

CountedString UpperCase(const CountedString& text) {
  CountedString result = text;
  for (int k = 0; k < result.Length; ++k) {
    result.Chars[k] = static_cast<char>(UpperCaseChar(static_cast<uint8_t>(result.Chars[k])));
  }
  return result;
}

CountedString UpperCaseRange(const CountedString& text, uint8_t start, uint8_t count) {
  CountedString result = text;
  int last = start + count - 1;  // int, so that start + count may pass 255
  for (int pos = start; pos <= last; ++pos) {
    if (pos >= 1 && pos <= result.Length) result.Set(pos, UpperCaseChar(result.At(pos)));
  }
  return result;
}

CountedString PadRight(const CountedString& text, uint8_t fill, int16_t width) {
  if (text.Length > width) return text.Sub(1, width);
  CountedString result = text;
  for (int i = text.Length; i < width && result.Length < CountedString::Capacity; ++i) {
    result.Append(fill);
  }
  return result;
}

CountedString PadLeft(const CountedString& text, uint8_t fill, int16_t width) {
  if (text.Length > width) return text.Sub(1, width);
  std::string result(static_cast<size_t>(width - text.Length), static_cast<char>(fill));
  result.append(text.View());
  return CountedString(result);  // cut at 255
}

CountedString TrimLeading(const CountedString& text, uint8_t ch) {
  int pos = 1;
  while (pos <= text.Length && text.At(pos) == ch) ++pos;
  return text.Sub(pos, text.Length - pos + 1);
}

CountedString TrimTrailing(const CountedString& text, uint8_t ch) {
  int length = text.Length;
  while (length > 0 && text.At(length) == ch) --length;
  return text.Sub(1, length);
}

CountedString RemoveChar(const CountedString& text, uint8_t ch) {
  CountedString result;
  for (int pos = 1; pos <= text.Length; ++pos) {
    if (text.At(pos) != ch) result.Append(text.At(pos));
  }
  return result;
}

CountedString ReplaceChar(const CountedString& text, uint8_t from, uint8_t to) {
  CountedString result = text;
  if (from == to) return result;
  for (int pos = 1; pos <= result.Length; ++pos) {
    if (result.At(pos) == from) result.Set(pos, to);
  }
  return result;
}

// The search resumes after each inserted replacement, so a replacement that
// contains the search text is not expanded again and the loop ends.
CountedString ReplaceText(const CountedString& text, const CountedString& search, const CountedString& replacement) {
  if (search.Empty() || search == replacement) return text;
  CountedString result = text;
  int resume = 1;
  for (;;) {
    int at = result.Find(search.View(), resume);
    if (at == 0) return result;
    CountedString rebuilt = result.Sub(1, at - 1) + replacement + result.Sub(at + search.Length, result.Length);
    result = rebuilt;  // cut at 255, as the text cannot hold more
    resume = at + replacement.Length;
  }
}

CountedString IntToText(int32_t value) {
  // Worked on the magnitude as 64 bits so that -2147483648 has one.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  char digits[11];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  CountedString result;
  if (value < 0) result.Append('-');
  while (n > 0) result.Append(static_cast<uint8_t>(digits[--n]));
  return result;
}

namespace {

// The value of a digit in the base, or -1.
int DigitValue(uint8_t ch, int base) {
  int v = -1;
  if (ch >= '0' && ch <= '9') v = ch - '0';
  else if (base == 16 && ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
  else if (base == 16 && ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
  return v;
}

}  // namespace

bool ParseInteger(const CountedString& text, int32_t& value) {
  constexpr int64_t Limit = int64_t{1} << 31;  // magnitude of the smallest int32
  int pos = 1;
  while (text.At(pos) == Blank) ++pos;
  bool negative = text.At(pos) == '-';
  if (negative || text.At(pos) == '+') ++pos;
  int base = 10;
  if (text.At(pos) == '$') {
    base = 16;
    ++pos;
  }
  if (pos > text.Length) return false;
  int64_t magnitude = 0;
  for (; pos <= text.Length; ++pos) {
    int digit = DigitValue(text.At(pos), base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > Limit) return false;
  }
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue >= Limit) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

int32_t TextToInt(const CountedString& text) {
  int32_t value = 0;
  return ParseInteger(text, value) ? value : -1;
}

// Worked on an uncut copy, so that the last word of a full 255-character
// text keeps the blank that ends it.
CountedString ExtractWord(const CountedString& text, uint8_t n) {
  if (n == 0) return {};
  CountedString trimmed = TrimTrailing(TrimLeading(text, Blank), Blank);
  std::string words;
  for (int pos = 1; pos <= trimmed.Length; ++pos) {
    uint8_t ch = trimmed.At(pos);
    if (ch == Blank && !words.empty() && words.back() == ' ') continue;
    words.push_back(static_cast<char>(ch));
  }
  words.push_back(' ');
  size_t start = 0;
  for (int word = 1; word < n; ++word) {
    start = words.find(' ', start);
    if (start == std::string::npos || start + 1 >= words.size()) return {};
    ++start;
  }
  size_t end = words.find(' ', start);
  return CountedString(std::string_view(words).substr(start, end - start));
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = static_cast<char>(UpperCaseChar(static_cast<uint8_t>(ch)));
  return upper;
}
