/*
 * Finds the size, date, time and counter words at the start of a text and measures how far they
 * reach. LeadingColumns takes one word after another, lets the Is...Column tests classify it and
 * stops at the first that fits none. ReadDate and ReadTime then work out the values by position
 * without testing the shape again, so a word must pass its test before it gets there. Nothing is
 * kept between calls.
 */
#include "bulk/list_columns.h"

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
  // A group is a separator with exactly three digits after it: "1.234.567" grows from 1 to 5 to 9
  // characters, while "1.2345" has no group and is read as decimals below.
  while (first <= 3 && pos + 4 <= word.size() && (word[pos] == ',' || word[pos] == '.' || word[pos] == '\'') &&
         DigitRun(word, pos + 1) == 3 && (pos + 4 == word.size() || !IsDigit(word[pos + 4]))) {
    pos += 4;
    grouped = true;
  }
  // Decimals count only when there were no groups. "1,234.5" therefore ends after 5 characters,
  // and IsSizeColumn refuses the word because ".5" is no unit.
  if (!grouped && pos < word.size() && (word[pos] == '.' || word[pos] == ',') && DigitRun(word, pos + 1) > 0) {
    pos += 1 + DigitRun(word, pos + 1);
  }
  return pos;
}

// Two numbers of 1 or 2 digits and one of 2 or 4 after separators, or a
// year of 4 digits first.
bool DatePattern(std::string_view word) {
  // Tests the shape only: 99/99/99 passes, and IsDay later leaves such a date not Valid. Both
  // separators must be the same and the word must end with the last number, so "1.2.3" fails for
  // its one-digit year.
  size_t a = DigitRun(word, 0);
  if (a == 0 || a + 1 >= word.size()) return false;
  char sep = word[a];
  if (sep != '-' && sep != '/' && sep != '.') return false;
  size_t b = DigitRun(word, a + 1);
  size_t bEnd = a + 1 + b;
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

// The caller vouches that these are digits. Runs here are at most 4 long, so the value cannot
// overflow.
int NumberAt(std::string_view word, size_t pos, size_t length) {
  int value = 0;
  for (size_t i = 0; i < length; ++i) value = value * 10 + (word[pos + i] - '0');
  return value;
}

bool IsDay(int year, int month, int day) {
  static constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes the table. February has 29 days there, and the leap
  // test below takes the 29th away in other years: 2000 keeps it, 2100 does not.
  if (year < 1980 || month < 1 || month > 12 || day < 1 || day > Days[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

// The date of a word that DatePattern accepts: YYYY-MM-DD, DD.MM.YY(YY),
// else MM-DD-YY or MM/DD/YY, day first when its number says so or the list does.
void ReadDate(std::string_view word, bool dayFirst, ColumnsFound& found) {
  // The third number starts after both others and two separators: at 6 in "24/12/95". Two-digit
  // years from 80 on fall in the 1900s, the rest in the 2000s, so 95 gives 1995 and 79 gives 2079.
  size_t a = DigitRun(word, 0);
  size_t b = DigitRun(word, a + 1);
  size_t c = DigitRun(word, a + b + 2);
  int first = NumberAt(word, 0, a), second = NumberAt(word, a + 1, b), third = NumberAt(word, a + b + 2, c);
  ListDate& date = found.When;
  if (a == 4) {
    date.Year = first, date.Month = second, date.Day = third;
  } else {
    // Two-digit years: the DOS clock starts in 1980.
    date.Year = c == 4 ? third : third >= 80 ? 1900 + third : 2000 + third;
    // 24/12/95 is day first and 12/24/95 month first, whatever dayFirst says; it decides only for
    // dates like 03/04/95. A dot always means day first, so 12.24.95 gets month 24 and is not
    // Valid.
    found.DayFirst = first > 12;
    found.MonthFirst = second > 12;
    bool day = word[a] == '.' || found.DayFirst || (dayFirst && !found.MonthFirst);
    date.Day = day ? first : second;
    date.Month = day ? second : first;
  }
  date.Valid = IsDay(date.Year, date.Month, date.Day);
}

// "10:30", "23:59:58", "10:30pm"; ampm is the separate word after it, if any.
void ReadTime(std::string_view time, std::string_view ampm, ListDate& date) {
  // The offsets rely on IsTimeColumn: one or two hour digits, then a colon and exactly two digits
  // for each further part.
  size_t h = DigitRun(time, 0);
  date.Hour = NumberAt(time, 0, h);
  date.Minute = NumberAt(time, h + 1, 2);
  size_t pos = h + 3;
  if (pos < time.size() && time[pos] == ':') {
    date.Second = NumberAt(time, pos + 1, 2);
    pos += 3;
  }
  // A suffix joined to the time wins over the separate word, and its first letter is enough.
  std::string suffix = UpperAscii(pos < time.size() ? time.substr(pos) : ampm);
  bool pm = !suffix.empty() && suffix[0] == 'P';
  // 12 becomes 0 before PM adds its 12 hours: 12:30pm is 0 + 12 = 12, 10:30p is 22, and 13:00pm
  // gives 25, which is refused below.
  if (!suffix.empty() && date.Hour == 12) date.Hour = 0;  // 12 AM is midnight, 12 PM noon
  if (pm) date.Hour += 12;
  // Only ever clears Valid, so a good time cannot rescue a bad date.
  if (date.Hour > 23 || date.Minute > 59 || date.Second > 59) date.Valid = false;
}

// Moves pos to the start of the next word and end just past it; an empty result means the text is
// used up.
std::string_view WordAt(std::string_view text, size_t& pos, size_t& end) {
  while (pos < text.size() && IsGap(text[pos])) ++pos;
  end = pos;
  while (end < text.size() && !IsGap(text[end])) ++end;
  return text.substr(pos, end - pos);
}

}  // namespace

bool IsSizeUnit(std::string_view word) {
  static constexpr std::array<std::string_view, 10> Units = {"K",  "KB", "M",     "MB",   "G",
                                                             "GB", "B",  "BYTES", "BYTE", "KBYTES"};
  std::string up = UpperAscii(word);
  for (std::string_view unit : Units) {
    if (up == unit) return true;
  }
  return false;
}

bool IsSizeColumn(std::string_view word) {
  size_t n = NumberLength(word);
  if (n == 0) return false;
  if (n < word.size()) {
    // "2.04g" is a version: a size with decimals writes its unit in capitals or in full.
    size_t separator = word.substr(0, n).find_last_of(".,'");
    // Three digits after the last separator count as thousands, so "1.234k" is a size. "2.04g" has
    // two and a lone small letter and is refused, while "2.04G" and "2.04gb" pass.
    bool decimals = separator != std::string_view::npos && n - separator - 1 != 3;
    std::string_view unit = word.substr(n);
    if (decimals && unit.size() == 1 && unit[0] >= 'a' && unit[0] <= 'z') return false;
    return IsSizeUnit(unit);
  }
  // Without a unit only whole numbers: "1.5" is more likely a version.
  size_t first = DigitRun(word, 0);
  if (first == word.size()) return true;
  // Each step covers a separator and three digits: "3,000" passes, "1.5" fails on its single
  // digit.
  for (size_t pos = first; pos < word.size(); pos += 4) {
    if (DigitRun(word, pos + 1) != 3) return false;
  }
  return true;
}

bool IsDateColumn(std::string_view word) { return DatePattern(word); }

bool IsCounterColumn(std::string_view word) {
  if (word.size() < 3 || word.front() != '[' || word.back() != ']') return false;
  size_t digits = DigitRun(word, 1);
  return digits >= 1 && digits <= 5 && digits + 2 == word.size();
}

bool IsTimeColumn(std::string_view word) {
  size_t h = DigitRun(word, 0);
  // Limits on hours and minutes are left to ReadTime; 99:99 has the right shape.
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

ColumnsFound LeadingColumns(std::string_view text, bool dayFirst) {
  // In "3,000  03-03-95  A game" the size sets Length to 5, the date sets it to 15, and "A" ends
  // the loop. A second word of a kind already found ends it too and stays in the description.
  ColumnsFound found;
  size_t pos = 0, end = 0;
  for (;;) {
    std::string_view word = WordAt(text, pos, end);
    if (word.empty()) break;
    if (!found.Date && IsDateColumn(word)) {
      found.Date = true;
      found.Length = end;
      ReadDate(word, dayFirst, found);
      // Looks ahead with positions of its own, so a word that is no time is still there for the
      // next round.
      size_t next = end, nextEnd = 0;
      std::string_view time = WordAt(text, next, nextEnd);
      if (IsTimeColumn(time)) {
        found.Length = nextEnd;
        bool hasAmPm = !IsDigit(time.back());
        size_t ampm = nextEnd, ampmEnd = 0;
        std::string_view after = hasAmPm ? std::string_view() : WordAt(text, ampm, ampmEnd);
        // A separate "a" or "p" is not taken: in "10:30 A game" the "A" belongs to the
        // description.
        if (!IsAmPm(after)) after = {};
        if (!after.empty()) found.Length = ampmEnd;
        ReadTime(time, after, found.When);
      }
    } else if (!found.Size && IsSizeColumn(word)) {
      found.Size = true;
      found.Length = end;
      size_t next = end, nextEnd = 0;
      bool number = NumberLength(word) == word.size();
      // A unit in the next word counts only when the size has none of its own, as in "3000 KB".
      bool unit = number && IsSizeUnit(WordAt(text, next, nextEnd));
      if (unit) found.Length = nextEnd;
      // "1993" is plain; "3,000" and "3000 KB" are not, since no year is written so.
      found.PlainSize = number && !unit && DigitRun(word, 0) == word.size();
    } else if (!found.Counter && IsCounterColumn(word)) {
      found.Counter = true;
      found.Length = end;
    } else {
      break;
    }
    pos = found.Length;
  }
  return found;
}
