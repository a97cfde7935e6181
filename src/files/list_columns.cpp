/*
 * Recognises sizes, dates and times by their shape alone and measures how much of a text such
 * columns take. LeadingColumns walks the text word by word with WordAt and asks the Is functions
 * about each word; the number shapes rest on DigitRun. Nothing is converted to a value, and no
 * state outlasts a call.
 */
#include "files/list_columns.h"

#include <array>
#include <string>

#include "util/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsGap(char c) { return c == ' ' || c == '\t'; }

// The digits at pos; how many.
size_t DigitRun(std::string_view word, size_t pos) {
  size_t n = 0;
  while (pos + n < word.size() && IsDigit(word[pos + n])) ++n;
  return n;
}

// "3000", "3,000", "1.234.567", "3'000", "1.5" (before a unit).
size_t NumberLength(std::string_view word) {
  size_t first = DigitRun(word, 0);
  if (first == 0) return 0;
  size_t pos = first;
  bool grouped = false;
  // Each turn takes a separator and exactly three digits: 3,000KB goes from 1 to 5 and leaves KB
  // for the unit check.
  while (first <= 3 && pos + 4 <= word.size() && (word[pos] == ',' || word[pos] == '.' || word[pos] == '\'') &&
         DigitRun(word, pos + 1) == 3 && (pos + 4 == word.size() || !IsDigit(word[pos + 4]))) {
    pos += 4;
    grouped = true;
  }
  // 1.5MB has no group of three, so its decimal part is taken here: length 3, then MB.
  if (!grouped && pos < word.size() && (word[pos] == '.' || word[pos] == ',') && DigitRun(word, pos + 1) > 0) {
    pos += 1 + DigitRun(word, pos + 1);
  }
  return pos;
}

// Two numbers of 1 or 2 digits and one of 2 or 4 after separators, or a
// year of 4 digits first.
bool DatePattern(std::string_view word) {
  size_t a = DigitRun(word, 0);
  if (a == 0 || a + 1 >= word.size()) return false;
  char sep = word[a];
  if (sep != '-' && sep != '/' && sep != '.') return false;
  size_t b = DigitRun(word, a + 1);
  size_t bEnd = a + 1 + b;
  // At most two digits in the middle keep a grouped size such as 1.234.567 from reading as a date.
  if (b == 0 || b > 2 || bEnd >= word.size() || word[bEnd] != sep) return false;
  size_t c = DigitRun(word, bEnd + 1);
  if (bEnd + 1 + c != word.size()) return false;
  if (a == 4) return c >= 1 && c <= 2;
  return a <= 2 && (c == 2 || c == 4);
}

// As a word of its own; joined to the time "a" and "p" count too (10:30p).
bool IsAmPm(std::string_view word, bool joined = false) {
  std::string up = UpperAscii(word);
  return up == "AM" || up == "PM" || up == "A.M." || up == "P.M." || (joined && (up == "A" || up == "P"));
}

std::string_view WordAt(std::string_view text, size_t& pos, size_t& end) {
  while (pos < text.size() && IsGap(text[pos])) ++pos;
  end = pos;
  while (end < text.size() && !IsGap(text[end])) ++end;
  return text.substr(pos, end - pos);
}

}  // namespace

bool IsSizeUnit(std::string_view word) {
  static constexpr std::array<std::string_view, 10> Units = {"K", "KB", "M", "MB", "G", "GB", "B", "BYTES", "BYTE", "KBYTES"};
  std::string up = UpperAscii(word);
  for (std::string_view unit : Units) {
    if (up == unit) return true;
  }
  return false;
}

bool IsSizeColumn(std::string_view word) {
  size_t n = NumberLength(word);
  if (n == 0) return false;
  if (n < word.size()) return IsSizeUnit(word.substr(n));
  // Without a unit only whole numbers: "1.5" is more likely a version.
  size_t first = DigitRun(word, 0);
  if (first == word.size()) return true;
  // NumberLength also takes 1.5 and 3,0000 whole; the groups are checked again here, and runs of
  // one and four digits turn them down.
  for (size_t pos = first; pos < word.size(); pos += 4) {
    if (DigitRun(word, pos + 1) != 3) return false;
  }
  return true;
}

bool IsDateColumn(std::string_view word) { return DatePattern(word); }

bool IsTimeColumn(std::string_view word) {
  size_t h = DigitRun(word, 0);
  if (h == 0 || h > 2 || h >= word.size() || word[h] != ':') return false;
  size_t pos = h + 1;
  if (DigitRun(word, pos) != 2) return false;
  pos += 2;
  if (pos < word.size() && word[pos] == ':') {
    if (DigitRun(word, pos + 1) != 2) return false;
    pos += 3;
  }
  return pos == word.size() || IsAmPm(word.substr(pos), true);
}

// For "3,000  03-03-95  A game" the size sets Length to 5, the date to 15, and the walk stops with
// both found. A second size stays in the description: in "3000 1995 taxes" Length is 4.
ColumnsFound LeadingColumns(std::string_view text) {
  ColumnsFound found;
  size_t pos = 0, end = 0;
  for (;;) {
    std::string_view word = WordAt(text, pos, end);
    if (word.empty()) break;
    if (!found.Date && IsDateColumn(word)) {
      found.Date = true;
      found.Length = end;
      size_t next = end, nextEnd = 0;
      std::string_view time = WordAt(text, next, nextEnd);
      if (IsTimeColumn(time)) {
        found.Length = nextEnd;
        // IsTimeColumn needs a digit first, so time is not empty here; 10:30p already carries its
        // half of the day.
        bool hasAmPm = !IsDigit(time.back());
        size_t ampm = nextEnd, ampmEnd = 0;
        // A lone A or P does not count here, so "12:30 A game" keeps its article.
        if (!hasAmPm && IsAmPm(WordAt(text, ampm, ampmEnd))) found.Length = ampmEnd;
      }
    } else if (!found.Size && IsSizeColumn(word)) {
      found.Size = true;
      found.Length = end;
      size_t next = end, nextEnd = 0;
      // Only a bare number may take the next word as its unit: "300 KB" gives 6, while "300K B"
      // stays at 4.
      if (NumberLength(word) == word.size() && IsSizeUnit(WordAt(text, next, nextEnd))) found.Length = nextEnd;
    } else {
      break;
    }
    pos = found.Length;
    if (found.Size && found.Date) break;
  }
  return found;
}
