#include "pass/formatter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>


// The formatter runs over every description and every extended line of a
// maintenance run, so it is one pass over the line with a table lookup per
// character. The rules read as two passes: first every character is cased
// (capital after a casing delimiter, lower case elsewhere), then the word
// rules run over an upper-cased copy and overwrite what they match. Done in
// one pass, a rule that matches writes ahead of the pass, and the pass
// leaves those positions alone (WrittenUntil); the upper-cased copy is
// never made, as the word rules compare through the upper-case table.

namespace {

// ---------------------------------------------------------------- character classes

enum : uint8_t {
  CasingDelimiter = 1,  // the character after it starts a capitalised word
  WordEnd = 2,          // a whole kept word or an extension may end before it
  WordCharacter = 4,    // a letter or digit: no word starts right after it
  Letter = 8,           // an ASCII letter, of either case
  Digit = 16,
  Blank = 32,
  Apostrophe = 64,
  AddressMark = 128,  // may make the blank-separated word an address (see NoteAddressMark)
};

// A character after one of these starts a capitalised word.
constexpr std::string_view CasingDelimiters = " .-[({*/\\<>&\":_";
// A whole kept word or an extension must be followed by one of these (or by
// the end of the line); apostrophe and comma end a word without restarting
// the capitals.
constexpr std::string_view WordEndDelimiters = " ',.-[({*/\\<>&\":_";
// What may stand before an address in the same blank-separated word.
constexpr std::string_view AddressOpeners = "(<[{\"'";
constexpr std::string_view AddressMarks = " @:.wW(<[{\"'";

using ClassTable = std::array<uint8_t, 256>;

constexpr void Mark(ClassTable& table, std::string_view members, uint8_t bit) {
  for (char ch : members) table[static_cast<uint8_t>(ch)] |= bit;
}

constexpr ClassTable MakeClasses() {
  ClassTable table{};
  for (int ch = 'A'; ch <= 'Z'; ++ch) {
    table[size_t(ch)] |= Letter | WordCharacter;
    table[size_t(ch + 32)] |= Letter | WordCharacter;
  }
  for (int ch = '0'; ch <= '9'; ++ch) table[size_t(ch)] |= Digit | WordCharacter;
  Mark(table, CasingDelimiters, CasingDelimiter);
  Mark(table, WordEndDelimiters, WordEnd);
  Mark(table, " ", Blank);
  Mark(table, "'", Apostrophe);
  Mark(table, AddressMarks, AddressMark);
  return table;
}

constexpr ClassTable Classes = MakeClasses();

// ASCII letters only; every other byte stays as it is.
constexpr ClassTable MakeCase(bool upper) {
  ClassTable table{};
  for (int ch = 0; ch < 256; ++ch) {
    bool from = upper ? (ch >= 'a' && ch <= 'z') : (ch >= 'A' && ch <= 'Z');
    table[size_t(ch)] = uint8_t(from ? (upper ? ch - 32 : ch + 32) : ch);
  }
  return table;
}

constexpr ClassTable Upper = MakeCase(true);
constexpr ClassTable Lower = MakeCase(false);

bool Has(uint8_t ch, uint8_t bits) { return (Classes[ch] & bits) != 0; }

// ---------------------------------------------------------------- word rules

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

// For each byte of the line, the entries of a group that begin with it in
// either case, as bits in list order: a word start whose character begins
// no entry costs one load.
using GroupIndex = std::array<uint64_t, 256>;

template <size_t N>
constexpr GroupIndex IndexOf(const std::array<KeptWord, N>& group) {
  static_assert(N <= 64);
  GroupIndex index{};
  for (size_t k = 0; k < N; ++k) {
    uint8_t first = static_cast<uint8_t>(group[k].Word[0]);
    index[first] |= uint64_t{1} << k;
    index[Lower[first]] |= uint64_t{1} << k;
  }
  return index;
}

constexpr GroupIndex FirstGroupIndex = IndexOf(FirstGroup);
constexpr GroupIndex SecondGroupIndex = IndexOf(SecondGroup);

// Bytes at which some word rule may apply: the version's "v", the
// extension's dot, and the first characters of the kept words.
constexpr std::array<bool, 256> MakeRuleStarts() {
  std::array<bool, 256> starts{};
  for (int ch = 0; ch < 256; ++ch) starts[size_t(ch)] = FirstGroupIndex[size_t(ch)] != 0 || SecondGroupIndex[size_t(ch)] != 0;
  starts['V'] = starts['v'] = starts['.'] = true;
  return starts;
}

constexpr std::array<bool, 256> RuleStarts = MakeRuleStarts();

// ---------------------------------------------------------------- the pass

struct FormatPass {
  const uint8_t* In = nullptr;  // the line as given
  uint8_t* Out = nullptr;       // the result, written as the pass goes
  int N = 0;                    // the line's length without trailing blanks
  int WrittenUntil = -1;        // positions up to this one a word rule wrote
  int NextWordStart = 0;        // no rule is tried before it: a rule moved past
  // The blank-separated word the pass is in, and what it has seen of an
  // address in it: openers only so far up to LeadEnd, an '@' after a letter
  // or digit, a match.
  int TokenStart = 0;
  int LeadEnd = 0;
  bool AtSeen = false;
  bool Address = false;
};

void Write(FormatPass& pass, int at, std::string_view text) {
  std::memcpy(pass.Out + at, text.data(), text.size());
  if (at + int(text.size()) - 1 > pass.WrittenUntil) pass.WrittenUntil = at + int(text.size()) - 1;
}

// The whole-word test: the word ending before position after is followed by
// the end of the line or by a word end.
bool EndsWord(const FormatPass& pass, int after) { return after == pass.N || Has(pass.In[after], WordEnd); }

// Writes the entry in capitals when the line holds it at i (in any case) and
// moves i to its last character, or for a whole word onto the delimiter
// after it.
bool ApplyKeptWord(const KeptWord& entry, FormatPass& pass, int& i) {
  int n = int(entry.Word.size());
  if (i + n > pass.N) return false;
  for (int k = 0; k < n; ++k) {
    if (Upper[pass.In[i + k]] != static_cast<uint8_t>(entry.Word[size_t(k)])) return false;
  }
  if (entry.WholeWord && !EndsWord(pass, i + n)) return false;
  Write(pass, i, entry.Word);
  i = entry.WholeWord ? i + n : i + n - 1;
  return true;
}

template <size_t N>
bool ApplyFirstOf(const std::array<KeptWord, N>& group, const GroupIndex& index, FormatPass& pass, int& i) {
  if (i >= pass.N) return false;
  for (uint64_t candidates = index[pass.In[i]]; candidates != 0; candidates &= candidates - 1) {
    if (ApplyKeptWord(group[size_t(__builtin_ctzll(candidates))], pass, i)) return true;
  }
  return false;
}

// A version number like «V1.0» keeps a lower-case "v".
bool ApplyVersionRule(FormatPass& pass, int i) {
  if (Upper[pass.In[i]] != 'V' || i + 1 >= pass.N || !Has(pass.In[i + 1], Digit)) return false;
  pass.Out[i] = 'v';
  return true;
}

// A dot and three letters followed by a word end are written in capitals.
bool ApplyExtensionRule(FormatPass& pass, int i) {
  const uint8_t* at = pass.In + i;
  if (at[0] != '.' || i + 4 > pass.N) return false;
  if (!Has(at[1], Letter) || !Has(at[2], Letter) || !Has(at[3], Letter) || !EndsWord(pass, i + 4)) return false;
  uint8_t word[4] = {'.', Upper[at[1]], Upper[at[2]], Upper[at[3]]};
  Write(pass, i, std::string_view(reinterpret_cast<const char*>(word), 4));
  return true;
}

// The word rules at a word start; the second group is tried on wherever
// the first has moved to. Returns the position the pass may next try one.
int ApplyWordRules(FormatPass& pass, int i) {
  if (!ApplyVersionRule(pass, i) && !ApplyExtensionRule(pass, i)) ApplyFirstOf(FirstGroup, FirstGroupIndex, pass, i);
  ApplyFirstOf(SecondGroup, SecondGroupIndex, pass, i);
  return i + 1;
}

// ---------------------------------------------------------------- addresses

// A web address or an e-mail address means something only as it is written:
// the whole blank-separated word it stands in is given back unchanged.
// Where the word ends, everything written into it is final (no kept word
// holds a blank), so it is put back from the input then.
void EndToken(FormatPass& pass, int end) {
  if (pass.Address) std::memcpy(pass.Out + pass.TokenStart, pass.In + pass.TokenStart, size_t(end - pass.TokenStart));
  pass.TokenStart = pass.LeadEnd = end + 1;
  pass.AtSeen = pass.Address = false;
}

bool AlnumAt(const FormatPass& pass, int k) { return k >= 0 && k < pass.N && Has(pass.In[k], Letter | Digit); }

// A word is an address when it holds "://" after a letter (a scheme), starts
// with "www." and more (after any opening brackets or quotes), or holds an
// '@' after a letter or digit and, later, a dot before one.
void NoteAddressMark(FormatPass& pass, int k) {
  const uint8_t* in = pass.In;
  switch (in[k]) {
    case ' ': EndToken(pass, k); return;
    case '@': pass.AtSeen |= AlnumAt(pass, k - 1); return;
    case '.': pass.Address |= pass.AtSeen && AlnumAt(pass, k + 1); return;
    case ':':
      pass.Address |= k > 0 && Has(in[k - 1], Letter) && k + 2 < pass.N && in[k + 1] == '/' && in[k + 2] == '/';
      return;
    case 'w':
    case 'W':
      pass.Address |= k == pass.LeadEnd && k + 4 < pass.N && Upper[in[k + 1]] == 'W' && Upper[in[k + 2]] == 'W' &&
                      in[k + 3] == '.' && AlnumAt(pass, k + 4);
      return;
    default:
      if (k == pass.LeadEnd && AddressOpeners.find(char(in[k])) != std::string_view::npos) pass.LeadEnd = k + 1;
      return;
  }
}

}  // namespace

CountedString FormatDescription(const CountedString& line) {
  CountedString result;
  FormatPass pass;
  pass.In = reinterpret_cast<const uint8_t*>(line.Chars);
  pass.Out = reinterpret_cast<uint8_t*>(result.Chars);
  pass.N = line.Size();
  while (pass.N > 0 && pass.In[pass.N - 1] == ' ') --pass.N;
  result.Length = uint8_t(pass.N);
  // The loop's state lives in locals: the pass writes bytes, which the
  // compiler must otherwise assume may change any field it reads.
  const uint8_t* in = pass.In;
  uint8_t* out = pass.Out;
  const int n = pass.N;
  int writtenUntil = -1;
  int nextWordStart = 0;
  bool capital = true;   // the casing of this position: the first is a capital
  uint8_t previous = 0;  // the class of the character before
  for (int k = 0; k < n; ++k) {
    uint8_t ch = in[k];
    uint8_t classes = Classes[ch];
    if (classes & AddressMark) NoteAddressMark(pass, k);
    if (k > writtenUntil) out[k] = capital ? Upper[ch] : Lower[ch];
    if (k >= nextWordStart && !(previous & WordCharacter) && RuleStarts[ch]) {
      pass.WrittenUntil = writtenUntil;
      nextWordStart = ApplyWordRules(pass, k);
      writtenUntil = pass.WrittenUntil;
    }
    // A blank and an apostrophe capitalise the letter after them too.
    capital = (classes & CasingDelimiter) || ((classes & Apostrophe) && (previous & Blank));
    previous = classes;
  }
  EndToken(pass, n);
  return result;
}

namespace {

// The pattern character that stands for a casing delimiter or a text end.
constexpr uint8_t DelimiterOrEnd = 1;

bool PatternCharMatches(uint8_t pc, const CountedString& text, int pos) {
  uint8_t tc = text.At(pos);
  switch (pc) {
    case '@': return Has(tc, Letter);
    case '#': return Has(tc, Digit);
    case '?': return true;
    case DelimiterOrEnd: return Has(tc, CasingDelimiter) || pos == 1 || pos == text.Size();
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

int MatchPattern(const CountedString& pattern, const CountedString& text) {
  if (pattern.Empty() || pattern.Size() > text.Size()) return 0;
  for (int start = 1; start <= text.Size() - pattern.Size() + 1; ++start) {
    if (MatchesAt(pattern, text, start)) return start;
  }
  return 0;
}
