#include "pass/formatter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "util/text.h"

namespace {

constexpr uint8_t Blank = ' ';
constexpr uint8_t Apostrophe = '\'';

// A character after one of these starts a capitalised word.
constexpr std::string_view CasingDelimiters = " .-[({*/\\<>&\":_";

// A whole kept word or an extension must be followed by one of these (or by
// the end of the line); apostrophe and comma end a word without restarting
// the capitals.
constexpr std::string_view WordEndDelimiters = " ',.-[({*/\\<>&\":_";

// Matched against the upper-cased line only, so lower-case letters count too
// and bytes above 127 never do.
constexpr std::string_view WordCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A stand-alone file extension: a dot and three letters.
constexpr std::string_view ExtensionPattern = ".@@@";

// The pattern character that stands for a casing delimiter or a text end.
constexpr uint8_t DelimiterOrEnd = 1;

struct KeptWord {
  std::string_view Word;  // in capitals, as it is written into the line
  bool WholeWord;         // must be followed by a word end
};

// Formats, systems and BBS terms, tried at a word start; the first that
// applies wins, so "CD-ROM" must come before "CD" (a hyphen ends a word).
// "MS-DOS", "CD-ROM" and "BBS" apply even inside a longer word.
constexpr std::array<KeptWord, 32> FirstGroup = {{
    {"OS/2", true},  {"MS-DOS", false}, {"CD-ROM", false}, {"CD", true},
    {"DOS", true},   {"XXX", true},     {"<ASP>", true},   {"PC", true},
    {"DL", true},    {"D/L", true},     {"UL", true},      {"U/L", true},
    {"KS", true},    {"RG", true},      {"BBS", false},    {"FILE_ID.DIZ", true},
    {"EXE", true},   {"ZIP", true},     {"PKZIP", true},   {"ARJ", true},
    {"ZOO", true},   {"LZH", true},     {"LHA", true},     {"ARC", true},
    {"HYP", true},   {"UC2", true},     {"PAK", true},     {"SQZ", true},
    {"COM", true},   {"ANSI", true},    {"ASCII", true},   {"BAT", true},
}};

// Picture, sound and hardware words and the "new" tags; also tried on the
// delimiter right behind a word the first group has just rewritten, so that
// «zip(new)» gets its tag.
constexpr std::array<KeptWord, 25> SecondGroup = {{
    {"MCI", true},   {"GIF", true},   {"JPG", true},   {"JPEG", true},  {"PCX", true},
    {"TIFF", true},  {"COMM", true},  {"RIP", true},   {"IRQ", true},   {"GUI", true},
    {"IFF", true},   {"LBM", true},   {"BMP", true},   {"TGA", true},   {"MOD", true},
    {"WAV", true},   {"VOC", true},   {"S3M", true},   {"MTM", true},   {"RA", true},
    {"NEW!", true},  {"[NEW]", true}, {"(NEW)", true}, {"*NEW*", true}, {"<NEW>", true},
}};

// A character set as a table of 256 answers, so that a test is one load.
using CharSet = std::array<bool, 256>;

constexpr CharSet MakeSet(std::string_view members) {
  CharSet set{};
  for (char ch : members) set[static_cast<uint8_t>(ch)] = true;
  return set;
}

constexpr CharSet CasingDelimiterSet = MakeSet(CasingDelimiters);
constexpr CharSet WordEndDelimiterSet = MakeSet(WordEndDelimiters);
constexpr CharSet WordCharacterSet = MakeSet(WordCharacters);

bool IsIn(const CharSet& set, uint8_t ch) { return set[ch]; }

bool IsAsciiLetter(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// The line being rewritten: S is written, U (upper-cased once, never
// updated) is read, I is the 1-based position of the word pass. Both are
// plain bytes here, as the pass runs over every line of every description.
struct FormatState {
  uint8_t* S = nullptr;  // the N characters of the result
  uint8_t U[CountedString::Capacity];
  int N = 0;
  int I = 1;

  // U at a 1-based position, 0 outside the text.
  uint8_t UAt(int pos) const { return pos >= 1 && pos <= N ? U[pos - 1] : 0; }
};

// The whole-word test: the word ending at position last is followed by the
// end of the text or by a word end.
bool EndsWord(const FormatState& state, int last) {
  return last == state.N || IsIn(WordEndDelimiterSet, state.UAt(last + 1));
}

// Writes the entry in capitals when U holds it at i and moves i to its last
// character, or for a whole word onto the delimiter after it.
bool ApplyKeptWord(const KeptWord& entry, FormatState& state) {
  int n = static_cast<int>(entry.Word.size());
  int last = state.I + n - 1;
  if (last > state.N) return false;
  const uint8_t* at = state.U + state.I - 1;
  for (int k = 0; k < n; ++k) {
    if (at[k] != static_cast<uint8_t>(entry.Word[static_cast<size_t>(k)])) return false;
  }
  if (entry.WholeWord && !EndsWord(state, last)) return false;
  std::copy(entry.Word.begin(), entry.Word.end(), state.S + state.I - 1);
  state.I = entry.WholeWord ? last + 1 : last;
  return true;
}

// For each character, the entries of a group that begin with it, as bits
// in list order, so that a word start costs one lookup when nothing fits.
template <size_t N>
constexpr std::array<uint64_t, 256> FirstCharacterIndex(const std::array<KeptWord, N>& group) {
  static_assert(N <= 64);
  std::array<uint64_t, 256> index{};
  for (size_t k = 0; k < N; ++k) index[static_cast<uint8_t>(group[k].Word[0])] |= uint64_t{1} << k;
  return index;
}

constexpr std::array<uint64_t, 256> FirstGroupIndex = FirstCharacterIndex(FirstGroup);
constexpr std::array<uint64_t, 256> SecondGroupIndex = FirstCharacterIndex(SecondGroup);

// Tries the entries in list order; only those that begin with the character
// at i can apply.
template <size_t N>
void ApplyFirstOf(const std::array<KeptWord, N>& group, const std::array<uint64_t, 256>& index,
                  FormatState& state) {
  for (uint64_t candidates = index[state.UAt(state.I)]; candidates != 0; candidates &= candidates - 1) {
    if (ApplyKeptWord(group[static_cast<size_t>(__builtin_ctzll(candidates))], state)) return;
  }
}

// Trailing blanks go; every character is lower-cased except the first and
// those after a casing delimiter or after a blank and an apostrophe.
CountedString ApplyCasing(const CountedString& line) {
  CountedString s = TrimTrailing(line, Blank);
  uint8_t* c = reinterpret_cast<uint8_t*>(s.Chars);  // 0-based here
  if (s.Empty()) return s;
  c[0] = UpperCaseChar(c[0]);
  for (int i = 1; i < s.Size(); ++i) {
    uint8_t ch = LowerCaseChar(c[i]);
    bool afterDelimiter = IsIn(CasingDelimiterSet, c[i - 1]);
    bool afterQuote = i > 1 && c[i - 2] == Blank && c[i - 1] == Apostrophe;
    c[i] = afterDelimiter || afterQuote ? UpperCaseChar(ch) : ch;
  }
  return s;
}

// A version number like «V1.0» keeps a lower-case "v".
bool ApplyVersionRule(FormatState& state) {
  if (state.UAt(state.I) != 'V' || !IsDigit(state.UAt(state.I + 1))) return false;
  state.S[state.I - 1] = 'v';
  return true;
}

// A dot and three letters followed by a word end are written in capitals.
bool ApplyExtensionRule(FormatState& state) {
  constexpr int length = static_cast<int>(ExtensionPattern.size());
  if (state.UAt(state.I) != static_cast<uint8_t>(ExtensionPattern[0])) return false;  // the dot
  int room = std::min(length, state.N - state.I + 1);
  CountedString window(std::string_view(reinterpret_cast<const char*>(state.U + state.I - 1),
                                        static_cast<size_t>(room)));
  if (MatchPattern(ExtensionPattern, window) == 0) return false;
  if (!EndsWord(state, state.I + length - 1)) return false;
  for (int k = 0; k < length; ++k) state.S[state.I - 1 + k] = UpperCaseChar(state.S[state.I - 1 + k]);
  return true;
}

// One step of the word pass at a position where a word may start.
void FormatWordAt(FormatState& state) {
  if (!ApplyVersionRule(state) && !ApplyExtensionRule(state)) {
    ApplyFirstOf(FirstGroup, FirstGroupIndex, state);
  }
  ApplyFirstOf(SecondGroup, SecondGroupIndex, state);
}

bool PatternCharMatches(uint8_t pc, const CountedString& text, int pos) {
  uint8_t tc = text.At(pos);
  switch (pc) {
    case '@': return IsAsciiLetter(tc);
    case '#': return IsDigit(tc);
    case '?': return true;
    case DelimiterOrEnd: return IsIn(CasingDelimiterSet, tc) || pos == 1 || pos == text.Size();
    default: return pc == tc;
  }
}

bool MatchesAt(const CountedString& pattern, const CountedString& text, int start) {
  for (int j = 1; j <= pattern.Size(); ++j) {
    if (!PatternCharMatches(pattern.At(j), text, start + j - 1)) return false;
  }
  return true;
}

}  // namespace

CountedString FormatDescription(const CountedString& line) {
  CountedString result = ApplyCasing(line);
  FormatState state;
  state.S = reinterpret_cast<uint8_t*>(result.Chars);
  state.N = result.Size();
  for (int k = 0; k < state.N; ++k) state.U[k] = UpperCaseChar(state.S[k]);
  // i may be moved past the end by a whole word at the end of the line.
  for (state.I = 1; state.I <= state.N; ++state.I) {
    bool wordStart = state.I == 1 || !IsIn(WordCharacterSet, state.U[state.I - 2]);
    if (wordStart) FormatWordAt(state);
  }
  return result;
}

int MatchPattern(const CountedString& pattern, const CountedString& text) {
  if (pattern.Empty() || pattern.Size() > text.Size()) return 0;
  for (int start = 1; start <= text.Size() - pattern.Size() + 1; ++start) {
    if (MatchesAt(pattern, text, start)) return start;
  }
  return 0;
}
