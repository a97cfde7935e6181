// The description formatter as it stood before its speed-up, kept here,
// outside the program, only as the reference format_bench compares the
// program's formatter with over a large random corpus.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/counted_string.h"

namespace format_reference {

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
    {"OS/2", true},  {"MS-DOS", false}, {"CD-ROM", false}, {"CD", true},          {"DOS", true}, {"XXX", true},
    {"<ASP>", true}, {"PC", true},      {"DL", true},      {"D/L", true},         {"UL", true},  {"U/L", true},
    {"KS", true},    {"RG", true},      {"BBS", false},    {"FILE_ID.DIZ", true}, {"EXE", true}, {"ZIP", true},
    {"PKZIP", true}, {"ARJ", true},     {"ZOO", true},     {"LZH", true},         {"LHA", true}, {"ARC", true},
    {"HYP", true},   {"UC2", true},     {"PAK", true},     {"SQZ", true},         {"COM", true}, {"ANSI", true},
    {"ASCII", true}, {"BAT", true},
}};

// Picture, sound and hardware words and the "new" tags; also tried on the
// delimiter right behind a word the first group has just rewritten, so that
// «zip(new)» gets its tag.
constexpr std::array<KeptWord, 25> SecondGroup = {{
    {"MCI", true},   {"GIF", true},   {"JPG", true},   {"JPEG", true},  {"PCX", true}, {"TIFF", true}, {"COMM", true},
    {"RIP", true},   {"IRQ", true},   {"GUI", true},   {"IFF", true},   {"LBM", true}, {"BMP", true},  {"TGA", true},
    {"MOD", true},   {"WAV", true},   {"VOC", true},   {"S3M", true},   {"MTM", true}, {"RA", true},   {"NEW!", true},
    {"[NEW]", true}, {"(NEW)", true}, {"*NEW*", true}, {"<NEW>", true},
}};

// For each byte, the entries of a group that hold it (in either case) at
// one position, as bits in list order; an entry too short to reach that
// position holds every byte there. Three of them together leave, at a word
// start, nearly always no entry or only the one that applies.
using GroupIndex = std::array<uint64_t, 256>;

template <size_t N>
constexpr GroupIndex IndexAt(const std::array<KeptWord, N>& group, size_t pos) {
  static_assert(N <= 64);
  GroupIndex index{};
  for (size_t k = 0; k < N; ++k) {
    uint64_t bit = uint64_t{1} << k;
    if (pos >= group[k].Word.size()) {
      for (uint64_t& entry : index) entry |= bit;
      continue;
    }
    uint8_t ch = static_cast<uint8_t>(group[k].Word[pos]);
    index[ch] |= bit;
    index[Lower[ch]] |= bit;
  }
  return index;
}

template <size_t N>
struct GroupIndexes {
  const std::array<KeptWord, N>& Group;
  std::array<GroupIndex, 3> At;
};

constexpr GroupIndexes<32> First = {FirstGroup,
                                    {IndexAt(FirstGroup, 0), IndexAt(FirstGroup, 1), IndexAt(FirstGroup, 2)}};
constexpr GroupIndexes<25> Second = {SecondGroup,
                                     {IndexAt(SecondGroup, 0), IndexAt(SecondGroup, 1), IndexAt(SecondGroup, 2)}};

// Bytes at which some word rule may apply: the version's "v", the
// extension's dot, and the first characters of the kept words.
constexpr std::array<bool, 256> MakeRuleStarts() {
  std::array<bool, 256> starts{};
  for (size_t ch = 0; ch < 256; ++ch) starts[ch] = First.At[0][ch] != 0 || Second.At[0][ch] != 0;
  starts['V'] = starts['v'] = starts['.'] = true;
  return starts;
}

constexpr std::array<bool, 256> RuleStarts = MakeRuleStarts();

// ---------------------------------------------------------------- the casing, as a table

// What the pass knows of the characters before the one it is at.
enum : uint8_t {
  CapitalHere = 1,  // after a casing delimiter, or at the start
  AfterBlank = 2,
  AfterWordCharacter = 4,  // so no word starts here
  States = 8,
};

// One step: the character written, the state for the next one, and whether
// the slow path has work here.
enum : uint16_t {
  NeedsAddressLook = 1 << 11,
  NeedsWordRules = 1 << 12,
};

using StepTable = std::array<uint16_t, States * 256>;

constexpr StepTable MakeSteps() {
  StepTable steps{};
  for (uint8_t state = 0; state < States; ++state) {
    for (int c = 0; c < 256; ++c) {
      uint8_t classes = Classes[size_t(c)];
      uint16_t written = (state & CapitalHere) ? Upper[size_t(c)] : Lower[size_t(c)];
      // A blank and an apostrophe capitalise the letter after them too.
      bool capital = (classes & CasingDelimiter) || ((classes & Apostrophe) && (state & AfterBlank));
      uint16_t next = (capital ? CapitalHere : 0) | ((classes & Blank) ? AfterBlank : 0) |
                      ((classes & WordCharacter) ? AfterWordCharacter : 0);
      uint16_t slow = ((classes & AddressMark) ? NeedsAddressLook : 0) |
                      (!(state & AfterWordCharacter) && RuleStarts[size_t(c)] ? NeedsWordRules : 0);
      steps[size_t(state) * 256 + size_t(c)] = uint16_t(written | next << 8 | slow);
    }
  }
  return steps;
}

constexpr StepTable Steps = MakeSteps();

// ---------------------------------------------------------------- the rest of a word

// After a letter or digit nothing but the casing happens until the next
// other character: no word starts, and a "w" there cannot open an address.
// So the rest of a word is lowered in a loop of its own, without the state
// or the tests for the slow path; returns the position of the first other
// byte. The line is followed by a zero, which ends it.
int LowerWordRest(const uint8_t* in, uint8_t* out, int k) {
  for (; Has(in[k], WordCharacter); ++k) out[k] = Lower[in[k]];
  return k;
}

// ---------------------------------------------------------------- the pass

// A write of the word rules or of an address, made once the casing is done
// (in the order found: a later one wins where they overlap).
enum class Source : uint8_t { UpperInput, LowerV, Input, KeptFirst, KeptSecond };

struct Overwrite {
  uint8_t At;
  uint8_t Length;
  Source From;
  uint8_t Entry;  // of the kept-word group
};

struct FormatPass {
  // The line, followed by zeros, so that the rules may look a few bytes
  // ahead without a test of the length.
  uint8_t In[CountedString::Capacity + 8];
  int N = 0;              // the line's length without trailing blanks
  int NextWordStart = 0;  // no rule is tried before it: a rule moved past
  // At most two rule writes a position and an address every other one.
  Overwrite Writes[2 * CountedString::Capacity + CountedString::Capacity / 2 + 1];
  int WriteCount = 0;
  // The blank-separated word the pass is in, and what it has seen of an
  // address in it: openers only so far up to LeadEnd, an '@' after a letter
  // or digit, a match.
  int TokenStart = 0;
  int LeadEnd = 0;
  bool AtSeen = false;
  bool Address = false;
};

void Note(FormatPass& pass, int at, int length, Source from, size_t entry = 0) {
  pass.Writes[pass.WriteCount++] = {uint8_t(at), uint8_t(length), from, uint8_t(entry)};
}

// The whole-word test: the word ending before position after is followed by
// the end of the line or by a word end.
bool EndsWord(const FormatPass& pass, int after) { return after == pass.N || Has(pass.In[after], WordEnd); }

// Notes the entry in capitals when the line holds it at i (in any case) and
// moves i to its last character, or for a whole word onto the delimiter
// after it.
template <size_t N>
bool ApplyKeptWord(const GroupIndexes<N>& group, size_t k, Source from, FormatPass& pass, int& i) {
  const KeptWord& entry = group.Group[k];
  int n = int(entry.Word.size());
  if (i + n > pass.N) return false;
  for (int j = 3; j < n; ++j) {  // the first three are known from the indexes
    if (Upper[pass.In[i + j]] != static_cast<uint8_t>(entry.Word[size_t(j)])) return false;
  }
  if (entry.WholeWord && !EndsWord(pass, i + n)) return false;
  Note(pass, i, n, from, k);
  i = entry.WholeWord ? i + n : i + n - 1;
  return true;
}

template <size_t N>
void ApplyFirstOf(const GroupIndexes<N>& group, Source from, FormatPass& pass, int& i) {
  if (i >= pass.N) return;
  const uint8_t* at = pass.In + i;
  uint64_t candidates = group.At[0][at[0]] & group.At[1][at[1]] & group.At[2][at[2]];
  for (; candidates != 0; candidates &= candidates - 1) {
    if (ApplyKeptWord(group, size_t(__builtin_ctzll(candidates)), from, pass, i)) return;
  }
}

// A version number like «V1.0» keeps a lower-case "v".
bool ApplyVersionRule(FormatPass& pass, int i) {
  if (Upper[pass.In[i]] != 'V' || !Has(pass.In[i + 1], Digit) || i + 1 >= pass.N) return false;
  Note(pass, i, 1, Source::LowerV);
  return true;
}

// A dot and three letters followed by a word end are written in capitals.
bool ApplyExtensionRule(FormatPass& pass, int i) {
  const uint8_t* at = pass.In + i;
  if (at[0] != '.' || i + 4 > pass.N) return false;
  if (!Has(at[1], Letter) || !Has(at[2], Letter) || !Has(at[3], Letter) || !EndsWord(pass, i + 4)) return false;
  Note(pass, i, 4, Source::UpperInput);
  return true;
}

// The word rules at a word start; the second group is tried on wherever
// the first has moved to. Returns the position the pass may next try one.
int ApplyWordRules(FormatPass& pass, int i) {
  if (!ApplyVersionRule(pass, i) && !ApplyExtensionRule(pass, i)) ApplyFirstOf(First, Source::KeptFirst, pass, i);
  ApplyFirstOf(Second, Source::KeptSecond, pass, i);
  return i + 1;
}

// ---------------------------------------------------------------- addresses

// A web address or an e-mail address means something only as it is written:
// the whole blank-separated word it stands in is given back unchanged,
// after whatever the rules wrote into it (no kept word holds a blank).
void EndToken(FormatPass& pass, int end) {
  if (pass.Address) Note(pass, pass.TokenStart, end - pass.TokenStart, Source::Input);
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
    case ' ':
      EndToken(pass, k);
      return;
    case '@':
      pass.AtSeen |= AlnumAt(pass, k - 1);
      return;
    case '.':
      pass.Address |= pass.AtSeen && AlnumAt(pass, k + 1);
      return;
    case ':':
      pass.Address |= k > 0 && Has(in[k - 1], Letter) && in[k + 1] == '/' && in[k + 2] == '/' && k + 2 < pass.N;
      return;
    case 'w':
    case 'W':
      pass.Address |= k == pass.LeadEnd && Upper[in[k + 1]] == 'W' && Upper[in[k + 2]] == 'W' && in[k + 3] == '.' &&
                      AlnumAt(pass, k + 4);
      return;
    default:
      if (k == pass.LeadEnd && AddressOpeners.find(char(in[k])) != std::string_view::npos) pass.LeadEnd = k + 1;
      return;
  }
}

void ApplyWrites(const FormatPass& pass, uint8_t* out) {
  for (int w = 0; w < pass.WriteCount; ++w) {
    const Overwrite& write = pass.Writes[w];
    uint8_t* to = out + write.At;
    const uint8_t* from = pass.In + write.At;
    switch (write.From) {
      case Source::UpperInput:
        for (int j = 0; j < write.Length; ++j) to[j] = Upper[from[j]];
        break;
      case Source::LowerV:
        *to = 'v';
        break;
      case Source::Input:
        std::memcpy(to, from, write.Length);
        break;
      case Source::KeptFirst:
        std::memcpy(to, FirstGroup[write.Entry].Word.data(), write.Length);
        break;
      case Source::KeptSecond:
        std::memcpy(to, SecondGroup[write.Entry].Word.data(), write.Length);
        break;
    }
  }
}

}  // namespace

inline CountedString ReferenceFormat(const CountedString& line) {
  FormatPass pass;
  pass.N = line.Size();
  while (pass.N > 0 && line.Chars[pass.N - 1] == ' ') --pass.N;
  std::memcpy(pass.In, line.Chars, size_t(pass.N));
  std::memset(pass.In + pass.N, 0, 8);
  CountedString result;
  result.Length = uint8_t(pass.N);
  uint8_t* out = reinterpret_cast<uint8_t*>(result.Chars);
  // The casing of every character, and a look at the few where a rule or
  // an address may start; what those find is written over it afterwards.
  const uint8_t* in = pass.In;
  const int n = pass.N;
  unsigned state = CapitalHere;
  for (int k = 0; k < n;) {
    uint16_t step = Steps[state * 256 + in[k]];
    out[k] = uint8_t(step);
    if (step & (NeedsAddressLook | NeedsWordRules)) [[unlikely]] {
      if (step & NeedsAddressLook) NoteAddressMark(pass, k);
      if ((step & NeedsWordRules) && k >= pass.NextWordStart) pass.NextWordStart = ApplyWordRules(pass, k);
    }
    state = (step >> 8) & (States - 1);
    ++k;
    if (state & AfterWordCharacter) k = LowerWordRest(in, out, k);
  }
  EndToken(pass, n);
  ApplyWrites(pass, out);
  return result;
}

}  // namespace format_reference
