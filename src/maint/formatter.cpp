#include "maint/formatter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The formatter runs over every description and every extended line of a
// maintenance run. Its rules read as three passes: every character is cased
// (a capital after a casing delimiter, lower case elsewhere); the word rules
// run over an upper-cased copy and overwrite what they match; a word that is
// an address is given back as written. They run in that order here, each
// made cheap for the common line:
// - the casing of a character depends only on the two before it, so it is
//   done sixteen characters a step (thirty-two where the processor has
//   AVX2: a description field's 45 in two), the classes looked up by the halves of
//   each byte; the same step notes the word starts whose first two
//   characters some rule may start with, and whether an address may be there;
// - the word rules are tried only at those word starts, and only where an
//   index of the first three characters finds one; they compare through
//   the upper-case table, so the upper-cased copy is never made;
// - the addresses are looked for only in a line that may hold one.

namespace {

// ---------------------------------------------------------------- character classes

enum : uint8_t {
  CasingDelimiter = 1,  // the character after it starts a capitalised word
  WordEnd = 2,          // a whole kept word or an extension may end before it
  WordCharacter = 4,    // a letter or digit: no word starts right after it
  Letter = 8,           // an ASCII letter, of either case
  Digit = 16,
};

// A character after one of these starts a capitalised word.
constexpr std::string_view CasingDelimiters = " .-[({*/\\<>&\":_";
// A whole kept word or an extension must be followed by one of these (or by
// the end of the line); apostrophe and comma end a word without restarting
// the capitals.
constexpr std::string_view WordEndDelimiters = " ',.-[({*/\\<>&\":_";
// What may stand before an address in the same blank-separated word.
constexpr std::string_view AddressOpeners = "(<[{\"'";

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

// For each byte, the entries that hold it (in either case) at one position
// of a word start, as bits: the first group's in list order from bit 0, the
// second group's from bit 32, and the version and extension rules above
// them. An entry too short to reach that position holds every byte there.
// The three positions together leave, at a word start, nearly always no
// bit at all: then no rule applies there.
using RuleIndex = std::array<uint64_t, 256>;

constexpr int SecondGroupBit = 32;
constexpr uint64_t FirstGroupBits = (uint64_t{1} << FirstGroup.size()) - 1;
constexpr uint64_t SecondGroupBits = ((uint64_t{1} << SecondGroup.size()) - 1) << SecondGroupBit;
constexpr uint64_t WwwBit = uint64_t{1} << 61;  // no rule: a web address may start here
constexpr uint64_t VersionBit = uint64_t{1} << 62;
constexpr uint64_t ExtensionBit = uint64_t{1} << 63;
static_assert(FirstGroup.size() <= 32 && SecondGroupBit + SecondGroup.size() <= 61);

template <size_t N>
constexpr bool WordsAreShort(const std::array<KeptWord, N>& group) {
  for (const KeptWord& entry : group) {
    if (entry.Word.size() < 2 || entry.Word.size() > 16) return false;
  }
  return true;
}
static_assert(WordsAreShort(FirstGroup) && WordsAreShort(SecondGroup));  // as CopyShort needs

template <size_t N>
constexpr void IndexGroup(RuleIndex& index, const std::array<KeptWord, N>& group, int firstBit, size_t pos) {
  for (size_t k = 0; k < N; ++k) {
    uint64_t bit = uint64_t{1} << (size_t(firstBit) + k);
    if (pos >= group[k].Word.size()) {
      for (uint64_t& entry : index) entry |= bit;
      continue;
    }
    uint8_t ch = static_cast<uint8_t>(group[k].Word[pos]);
    index[ch] |= bit;
    index[Lower[ch]] |= bit;
  }
}

// The version rule wants "v" and a digit, the extension rule a dot and
// three letters; what follows them is checked where they are applied.
constexpr RuleIndex IndexAt(size_t pos) {
  RuleIndex index{};
  IndexGroup(index, FirstGroup, 0, pos);
  IndexGroup(index, SecondGroup, SecondGroupBit, pos);
  for (size_t ch = 0; ch < 256; ++ch) {
    uint8_t classes = Classes[ch];
    if (pos == 0 ? ch == 'v' || ch == 'V' : pos == 1 ? (classes & Digit) != 0 : true) index[ch] |= VersionBit;
    if (pos == 0 ? ch == '.' : (classes & Letter) != 0) index[ch] |= ExtensionBit;
    if (Upper[ch] == 'W') index[ch] |= WwwBit;
  }
  return index;
}

constexpr std::array<RuleIndex, 3> RuleIndexes = {IndexAt(0), IndexAt(1), IndexAt(2)};

uint64_t RulesAt(const uint8_t* at) { return RuleIndexes[0][at[0]] & RuleIndexes[1][at[1]] & RuleIndexes[2][at[2]]; }

// ---------------------------------------------------------------- the casing, sixteen characters at a time

// Sixteen characters a step, in the compiler's vector types. The classes
// are looked up in tables by the halves of each byte, one instruction a
// table where the processor has a byte shuffle (on x86-64: SSSE3, which
// the base set lacks); without it they are found by comparisons, and the
// word starts by their first character alone. The tables and the
// comparisons are checked against the character classes above by the
// compiler. The step is a template on its vector type; what the compiler's
// vector types do not say well for thirty-two lanes (a lookup in each half,
// a move by one lane across the halves) has its own form below.
typedef uint8_t Bytes __attribute__((vector_size(16)));
typedef uint8_t WideBytes __attribute__((vector_size(32)));
// The wide step's helpers are always inlined into the one function built
// for AVX2, so no call returns their vectors in the way this warns about
// (they take them by reference, which draws no note either).
#pragma GCC diagnostic ignored "-Wpsabi"

constexpr int Lanes = int(sizeof(Bytes));
constexpr int MostLanes = int(sizeof(WideBytes));

template <class V = Bytes>
[[gnu::always_inline]] inline V Load(const uint8_t* at) {
  V v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// One bit a lane, lane 0 lowest.
[[gnu::always_inline]] inline uint32_t LaneBits(Bytes lanes) {
#if defined(__SSE2__)
  return uint32_t(_mm_movemask_epi8((__m128i)lanes));
#else
  uint32_t bits = 0;
  for (int k = 0; k < Lanes; ++k) bits |= uint32_t(lanes[k] >> 7) << k;
  return bits;
#endif
}

// The wide step's helpers name the AVX2 instructions by their builtins,
// whose instruction set is checked where they end up: inlined into the
// step built for AVX2.
#if defined(__x86_64__)
[[gnu::always_inline]] inline uint32_t LaneBits(const WideBytes& lanes) {
  return uint32_t(__builtin_ia32_pmovmskb256((__v32qi)lanes));
}
#endif

// Classes looked up by the two halves of a byte (a vector unit looks up
// sixteen bytes in a table of sixteen in one step): a byte is in class
// bit b when its high half is in Highs and its low half in Lows of the
// class's rectangle (sets of half-byte values, as bits).
struct NibbleRectangle {
  uint16_t Highs;
  uint16_t Lows;
};

constexpr uint16_t Nibbles(std::initializer_list<int> values) {
  uint16_t set = 0;
  for (int v : values) set = uint16_t(set | 1 << v);
  return set;
}

constexpr uint16_t NibbleRange(int low, int high) {
  uint16_t set = 0;
  for (int v = low; v <= high; ++v) set = uint16_t(set | 1 << v);
  return set;
}

// The halves of the letters: A-O and a-o, P-Z and p-z.
constexpr uint16_t FirstHalf = Nibbles({4, 6}), SecondHalf = Nibbles({5, 7});

using Rectangles = std::array<NibbleRectangle, 8>;
using NibbleTable = std::array<uint8_t, 16>;

struct NibbleTables {
  NibbleTable High;
  NibbleTable Low;
};

constexpr NibbleTables TablesOf(const Rectangles& classes) {
  NibbleTables tables{};
  for (int v = 0; v < 16; ++v) {
    for (size_t b = 0; b < classes.size(); ++b) {
      if (classes[b].Highs >> v & 1) tables.High[size_t(v)] = uint8_t(tables.High[size_t(v)] | 1 << b);
      if (classes[b].Lows >> v & 1) tables.Low[size_t(v)] = uint8_t(tables.Low[size_t(v)] | 1 << b);
    }
  }
  return tables;
}

constexpr uint8_t ClassOf(const NibbleTables& tables, uint8_t ch) { return tables.High[ch >> 4] & tables.Low[ch & 15]; }

// What the casing needs of a byte.
constexpr NibbleTables StepClasses = TablesOf({{
    {Nibbles({2}), Nibbles({0, 2, 6, 8, 0xA, 0xD, 0xE, 0xF})},  // blank " & ( * - . /
    {Nibbles({3}), Nibbles({0xA, 0xC, 0xE})},                   // : < >
    {Nibbles({5, 7}), Nibbles({0xB})},                          // [ {
    {Nibbles({5}), Nibbles({0xC, 0xF})},                        // \ _
    {FirstHalf, NibbleRange(1, 0xF)},                           // A-O a-o
    {SecondHalf, NibbleRange(0, 0xA)},                          // P-Z p-z
    {Nibbles({3}), NibbleRange(0, 9)},                          // 0-9
    {0, 0},
}});

constexpr uint8_t StepDelimiter = 0x0F;  // a casing delimiter
constexpr uint8_t StepLetter = 0x30;  // bits 4 and 5: the casing step moves bit 4 onto bit 5
constexpr uint8_t StepWordCharacter = 0x70;

// The first two characters of every kept word, of the version and the
// extension and of "www" fall, in either case, into at least one of these
// sixteen pairs of classes: class b of the first and class b of the
// second. At nearly every other word start of a plain text none holds, so
// that the word rules are not even looked at there.
struct PairClass {
  NibbleRectangle First;
  NibbleRectangle Second;
};

constexpr std::array<PairClass, 16> PairClasses = {{
    {{FirstHalf, Nibbles({2})}, {FirstHalf, Nibbles({1, 2, 0xD})}},                   // BA BB BM
    {{FirstHalf, Nibbles({3, 0xD})}, {FirstHalf, Nibbles({3, 4, 0xF})}},              // CD CO MC MO
    {{FirstHalf, Nibbles({1, 0xB, 0xD, 0xF})}, {SecondHalf, Nibbles({2, 3, 4})}},     // AR AS KS MS MT OS
    {{FirstHalf, Nibbles({4, 0xC})}, {Nibbles({2, 4, 6}), Nibbles({2, 8, 0xC, 0xF})}},  // DL DO D/ LB LH
    {{FirstHalf, Nibbles({6, 7})}, {FirstHalf, Nibbles({9})}},                        // FI GI
    {{SecondHalf, Nibbles({2, 4, 0xA})}, {FirstHalf, Nibbles({7, 9})}},               // RG RI TG TI ZI
    {{SecondHalf, Nibbles({0, 2, 7})}, {FirstHalf, Nibbles({1, 3, 0xB})}},            // PA PC PK RA WA
    {{FirstHalf, Nibbles({9})}, {Nibbles({4, 5, 6, 7}), Nibbles({2, 6})}},            // IF IR
    {{SecondHalf, Nibbles({6, 0xA})}, {FirstHalf, Nibbles({0xF})}},                   // VO ZO
    {{SecondHalf, Nibbles({3, 6})}, {Nibbles({3}), NibbleRange(0, 9)}},               // S3, V and a digit
    {{SecondHalf, Nibbles({3, 8})}, {SecondHalf, Nibbles({1, 8})}},                   // SQ XX
    {{SecondHalf, Nibbles({5})}, {Nibbles({2, 4, 6}), Nibbles({3, 0xC, 0xF})}},       // UC UL U/
    {{FirstHalf, Nibbles({1, 0xE})}, {FirstHalf, Nibbles({5, 0xE})}},                 // AN NE
    {{FirstHalf, Nibbles({5, 7, 8, 0xA, 0xC})}, {SecondHalf, Nibbles({0, 5, 8, 9, 0xA})}},  // EX GU HY JP LZ
    {{SecondHalf, Nibbles({7})}, {SecondHalf, Nibbles({7})}},                         // WW
    {{Nibbles({2, 3, 5}), Nibbles({8, 0xA, 0xB, 0xC, 0xE})}, {Nibbles({4, 5, 6, 7}), NibbleRange(0, 0xF)}},
    // ( * . < [ and a letter (and a few more)
}};

constexpr Rectangles PairRectangles(size_t half, bool second) {
  Rectangles classes{};
  for (size_t b = 0; b < classes.size(); ++b) {
    const PairClass& pair = PairClasses[8 * half + b];
    classes[b] = second ? pair.Second : pair.First;
  }
  return classes;
}

constexpr std::array<NibbleTables, 4> PairTables = {TablesOf(PairRectangles(0, false)),
                                                    TablesOf(PairRectangles(0, true)),
                                                    TablesOf(PairRectangles(1, false)),
                                                    TablesOf(PairRectangles(1, true))};

constexpr bool PairMayStartRule(uint8_t first, uint8_t second) {
  return (ClassOf(PairTables[0], first) & ClassOf(PairTables[1], second)) != 0 ||
         (ClassOf(PairTables[2], first) & ClassOf(PairTables[3], second)) != 0;
}

constexpr bool ClassesAgreeWithTables() {
  for (int c = 0; c < 256; ++c) {
    uint8_t classes = Classes[size_t(c)], step = ClassOf(StepClasses, uint8_t(c));
    if (((step & StepLetter) != 0) != ((classes & Letter) != 0)) return false;
    if (((step & StepWordCharacter) != 0) != ((classes & WordCharacter) != 0)) return false;
    if (((step & StepDelimiter) != 0) != ((classes & CasingDelimiter) != 0)) return false;
  }
  return true;
}
static_assert(ClassesAgreeWithTables());

// Checked byte pair by byte pair: no rule can start where the pair classes
// say none does.
constexpr bool PairClassesHoldEveryRule(int firstFrom, int firstTo) {
  for (int c0 = firstFrom; c0 < firstTo; ++c0) {
    for (int c1 = 0; c1 < 256; ++c1) {
      bool rule = (RuleIndexes[0][size_t(c0)] & RuleIndexes[1][size_t(c1)]) != 0;
      if (rule && !PairMayStartRule(uint8_t(c0), uint8_t(c1))) return false;
    }
  }
  return true;
}
// In four parts, each within the compiler's budget of steps for a constant.
static_assert(PairClassesHoldEveryRule(0, 64) && PairClassesHoldEveryRule(64, 128));
static_assert(PairClassesHoldEveryRule(128, 192) && PairClassesHoldEveryRule(192, 256));

constexpr Bytes AsBytes(const NibbleTable& t) {
  return Bytes{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]};
}

// The tables as vectors, made once by the compiler.
struct StepTables {
  Bytes High;
  Bytes Low;
};

constexpr StepTables AsVectors(const NibbleTables& tables) { return {AsBytes(tables.High), AsBytes(tables.Low)}; }

constexpr StepTables CasingTables = AsVectors(StepClasses);
constexpr std::array<StepTables, 4> PairVectors = {AsVectors(PairTables[0]), AsVectors(PairTables[1]),
                                                   AsVectors(PairTables[2]), AsVectors(PairTables[3])};

// The two halves of each byte of a step, looked up in the tables.
template <class V>
struct StepNibbles {
  V High;
  V Low;
};

template <class V>
[[gnu::always_inline]] inline StepNibbles<V> NibblesOf(const V& step) {
  return {V(step >> 4), V(step & 15)};
}

[[gnu::always_inline]] inline Bytes ClassesOf(const StepTables& tables, const StepNibbles<Bytes>& nibbles) {
  return __builtin_shuffle(tables.High, nibbles.High) & __builtin_shuffle(tables.Low, nibbles.Low);
}

#if defined(__x86_64__)
// The byte shuffle looks up within each half of the step: each half has
// its own copy of the table.
[[gnu::always_inline]] inline WideBytes WideLookup(const Bytes& table, const WideBytes& indexes) {
  WideBytes both = __builtin_shufflevector(table, table, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2,
                                           3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return WideBytes(__builtin_ia32_pshufb256((__v32qi)both, (__v32qi)indexes));
}

[[gnu::always_inline]] inline WideBytes ClassesOf(const StepTables& tables, const StepNibbles<WideBytes>& nibbles) {
  return WideLookup(tables.High, nibbles.High) & WideLookup(tables.Low, nibbles.Low);
}
#endif


// The same classes by comparisons, for a processor without a byte shuffle.
// As a byte the tests give a truth value, as a vector all ones or zeros a lane.
template <class T>
constexpr auto InRange(T v, uint8_t low, uint8_t high) {
  return T(v - low) <= uint8_t(high - low);
}

template <class T>
constexpr auto LetterTest(T v) {
  return InRange(T(v | 0x20), 'a', 'z');
}

template <class T>
constexpr auto CasingDelimiterTest(T v) {
  T pairs = v & 0xFD;  // blank and '"', '(' and '*', '<' and '>' differ only in this bit
  return (pairs == 0x20) | (pairs == 0x28) | (pairs == 0x3C) | InRange(v, '-', '/') | (v == '&') | (v == ':') |
         (v == '[') | (v == '\\') | (v == '_') | (v == '{');
}

// Every byte a rule may start with (and a few more).
template <class T>
constexpr auto RuleStartTest(T v) {
  return LetterTest(v) | (v == '.') | (v == '<') | (v == '[') | (v == '(') | (v == '*');
}

[[gnu::always_inline]] inline Bytes ComparedClassesOf(Bytes c) {
  return (Bytes(CasingDelimiterTest(c)) & 0x01) | (Bytes(LetterTest(c)) & 0x10) | (Bytes(InRange(c, '0', '9')) & 0x40);
}

constexpr bool ComparisonsAgreeWithTables() {
  for (int c = 0; c < 256; ++c) {
    uint8_t ch = uint8_t(c), step = ClassOf(StepClasses, ch);
    uint8_t compared = uint8_t((CasingDelimiterTest(ch) ? 0x01 : 0) | (LetterTest(ch) ? 0x10 : 0) |
                               (InRange(ch, '0', '9') ? 0x40 : 0));
    if (((compared & StepDelimiter) != 0) != ((step & StepDelimiter) != 0)) return false;
    if (((compared & StepLetter) != 0) != ((step & StepLetter) != 0)) return false;
    if (((compared & StepWordCharacter) != 0) != ((step & StepWordCharacter) != 0)) return false;
    if (RuleIndexes[0][size_t(c)] != 0 && !RuleStartTest(ch)) return false;
  }
  return true;
}
static_assert(ComparisonsAgreeWithTables());

// A text's characters a step at a time: a step that would reach past the
// text's room (only the last of a line longer than 240, or 224 for the
// wide step) goes through a copy. Bytes past the text's length are read
// but never used.
template <class V = Bytes>
[[gnu::always_inline]] inline V LoadStep(const char* chars, int k) {
  if (k + int(sizeof(V)) <= CountedString::Capacity) return Load<V>(reinterpret_cast<const uint8_t*>(chars) + k);
  V v{};
  if (k < CountedString::Capacity) std::memcpy(&v, chars + k, size_t(CountedString::Capacity - k));
  return v;
}

template <class V>
[[gnu::always_inline]] inline void StoreStep(char* chars, int k, const V& v) {
  if (k + int(sizeof(V)) <= CountedString::Capacity) std::memcpy(chars + k, &v, sizeof v);
  else std::memcpy(chars + k, &v, size_t(CountedString::Capacity - k));
}

// The step's characters moved up by count lanes, the last count of the
// step before coming in at the bottom: the character count places before
// each. Done in two 64-bit halves, which every vector unit shifts well.
typedef uint64_t Halves __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Bytes ShiftedIn(Bytes before, Bytes step) {
  Halves now = Halves(step), below = __builtin_shufflevector(Halves(before), now, 1, 2);
  return Bytes((now << 8) | (below >> 56));
}

// The other way: the character after each, the first of the next step
// coming in at the top.
[[gnu::always_inline]] inline Bytes ShiftedOut(Bytes step, Bytes next) {
  Halves now = Halves(step), above = __builtin_shufflevector(now, Halves(next), 1, 2);
  return Bytes((now >> 8) | (above << 56));
}

// The same for thirty-two lanes, as the one permutation it is (which the
// compiler makes of a move of halves and a byte shift).
[[gnu::always_inline]] inline WideBytes ShiftedIn(const WideBytes& before, const WideBytes& step) {
  return __builtin_shufflevector(before, step, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62);
}

[[gnu::always_inline]] inline WideBytes ShiftedOut(const WideBytes& step, const WideBytes& next) {
  return __builtin_shufflevector(step, next, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
}

// The line as the rules read it: a copy followed by zeros, so that they
// may look a few bytes ahead without a test of the length.
struct FormatLine {
  uint8_t In[CountedString::Capacity + 1 + MostLanes];
  int N = 0;  // the length without trailing blanks
  // Bit k (of word k / 64): a word starts at k with a byte some rule may start with.
  uint64_t Starts[(CountedString::Capacity + 63) / 64] = {};
  // Bit k: an apostrophe after a blank stands at k.
  uint64_t Openings[(CountedString::Capacity + 63) / 64] = {};
  bool AnyOpening = false;
  bool MayHoldAddress = false;
};

// The words of Starts and Openings the line reaches into.
int StepWords(const FormatLine& line) { return (line.N + 63) / 64; }

int TrimmedLength(const CountedString& text) {
  int n = text.Size();
  while (n > 0 && text.Chars[n - 1] == ' ') --n;
  return n;
}


// Cases the first line.N characters of text into out (which may be the
// text itself), copies them to line.In and notes the word starts and
// whether an address may be there. Before the first character stands a
// casing delimiter that is no blank, so that it is a capital at a word start.
// The last step reads and writes past the line's end, within the text's
// room: what it finds there is cased into bytes nobody reads, and kept out
// of the word starts and the notes.
template <class V, bool ByteShuffle>
[[gnu::always_inline]] inline void CaseSteps(FormatLine& line, const char* text, char* out) {
  constexpr int StepLanes = int(sizeof(V));
  constexpr uint32_t AllLanes = uint32_t((uint64_t{1} << StepLanes) - 1);
  const int n = line.N;
  V previous{};
  previous[StepLanes - 1] = ClassOf(StepClasses, '.');
  uint32_t hints = 0;
  // Each byte of the text is read once, a step ahead, and never after the
  // step that writes it (when out is the text itself).
  V next = LoadStep<V>(text, 0);
  for (int k = 0; k < n; k += StepLanes) {
    V c = next;
    next = k + StepLanes < n ? LoadStep<V>(text, k + StepLanes) : V{};
    std::memcpy(line.In + k, &c, sizeof c);
    StepNibbles<V> nibbles = NibblesOf(c);
    V classes;
    if constexpr (ByteShuffle) classes = ClassesOf(CasingTables, nibbles);
    else classes = ComparedClassesOf(c);
    V before = ShiftedIn(previous, classes);
    previous = classes;
    // A letter gets its bit 5 cleared after a delimiter, set elsewhere.
    // (The letters' classes are bits 4 and 5, so that this is an addition
    // and a mask, not a comparison.)
    V caseBit = V(classes | classes << 1) & 0x20;
    V notCapital = V((before & StepDelimiter) == 0);
    V cased = (c & ~caseBit) | (caseBit & notCapital);
    StoreStep(out, k, cased);
    V after = ShiftedOut(c, next);
    V noRule;  // all ones where no rule may start with the step's byte and the one after it
    if constexpr (ByteShuffle) {
      StepNibbles<V> second = NibblesOf(after);
      noRule = V(((ClassesOf(PairVectors[0], nibbles) & ClassesOf(PairVectors[1], second)) |
                  (ClassesOf(PairVectors[2], nibbles) & ClassesOf(PairVectors[3], second))) == 0);
    } else noRule = ~V(RuleStartTest(c));
    V starts = ~noRule & V((before & StepWordCharacter) == 0);
    // The lanes past the line's end are cleared from Starts after the loop.
    line.Starts[unsigned(k) / 64] |= uint64_t(LaneBits(starts)) << (unsigned(k) % 64);
    // What may mark an address, and an apostrophe (which after a blank
    // capitalises the letter after it too), are seldom in a line: one test
    // for all, and a closer look where it finds one (past the line's end
    // too, but never noted there).
    if (LaneBits(V(c == '@') | V(c == ':') | V(c == '\''))) [[unlikely]] {
      uint32_t inLine = n - k >= StepLanes ? AllLanes : (1u << (n - k)) - 1;
      hints |= LaneBits(V(c == '@') | (V(c == ':') & V(after == '/'))) & inLine;
      uint32_t blanks = LaneBits(V(c == ' ')) << 1 | uint32_t(k > 0 && line.In[k - 1] == ' ');
      uint32_t opening = LaneBits(V(c == '\'')) & blanks & inLine;
      line.Openings[k / 64] |= uint64_t(opening) << (k % 64);
      line.AnyOpening |= opening != 0;
    }
  }
  if (unsigned(n) % 64 != 0) line.Starts[unsigned(n) / 64] &= (uint64_t{1} << (unsigned(n) % 64)) - 1;
  std::memset(line.In + n, 0, MostLanes);  // the rules find zeros past the end
  line.MayHoldAddress = hints != 0;
}

void CaseLineCompared(FormatLine& line, const char* text, char* out) { CaseSteps<Bytes, false>(line, text, out); }

#if defined(__x86_64__)
__attribute__((target("ssse3"))) void CaseLineShuffled(FormatLine& line, const char* text, char* out) {
  CaseSteps<Bytes, true>(line, text, out);
}

// The same in the AVX encoding, whose three operands spare the copies of
// the tables SSSE3 needs.
__attribute__((target("avx"))) void CaseLineShuffledAvx(FormatLine& line, const char* text, char* out) {
  CaseSteps<Bytes, true>(line, text, out);
}

// Thirty-two characters a step: most lines in two steps or one.
__attribute__((target("avx2"))) void CaseLineShuffledWide(FormatLine& line, const char* text, char* out) {
  CaseSteps<WideBytes, true>(line, text, out);
}

enum class StepInstructions : uint8_t { Compared, Shuffled, ShuffledAvx, ShuffledWide };

// For each choice of FormatterInstructions, the step this processor runs.
std::array<StepInstructions, 3> ChooseStepInstructions() {
  StepInstructions narrow = __builtin_cpu_supports("avx")     ? StepInstructions::ShuffledAvx
                            : __builtin_cpu_supports("ssse3") ? StepInstructions::Shuffled
                                                              : StepInstructions::Compared;
  StepInstructions wide = __builtin_cpu_supports("avx2") ? StepInstructions::ShuffledWide : narrow;
  return {StepInstructions::Compared, narrow, wide};
}

StepInstructions BestStepInstructions(FormatterInstructions most) {
  static const std::array<StepInstructions, 3> best = ChooseStepInstructions();
  return best[size_t(most)];
}
#endif

void CaseLine(FormatLine& line, const char* text, char* out, FormatterInstructions most) {
#if defined(__x86_64__)
  switch (BestStepInstructions(most)) {
    case StepInstructions::ShuffledWide:
      return CaseLineShuffledWide(line, text, out);
    case StepInstructions::ShuffledAvx:
      return CaseLineShuffledAvx(line, text, out);
    case StepInstructions::Shuffled:
      return CaseLineShuffled(line, text, out);
    case StepInstructions::Compared:
      return CaseLineCompared(line, text, out);
  }
#else
  if (most != FormatterInstructions::Base) CaseSteps<Bytes, true>(line, text, out);
  else CaseLineCompared(line, text, out);
#endif
}

// ---------------------------------------------------------------- the word rules

// The whole-word test: the word ending before position after is followed by
// the end of the line or by a word end.
bool EndsWord(const FormatLine& line, int after) { return after == line.N || Has(line.In[after], WordEnd); }

// Copies n characters (sizeof(T) to twice that) as two copies of T that
// overlap as much as they must.
template <class T>
[[gnu::always_inline]] inline void CopyOverlapping(uint8_t* to, const char* from, int n) {
  T head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - int(sizeof tail), sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - int(sizeof tail), &tail, sizeof tail);
}

// Copies n characters (2 to 16): cheaper than a loop or a call for the
// few a kept word has.
[[gnu::always_inline]] inline void CopyShort(uint8_t* to, const char* from, int n) {
  if (n >= 8) CopyOverlapping<uint64_t>(to, from, n);
  else if (n >= 4) CopyOverlapping<uint32_t>(to, from, n);
  else CopyOverlapping<uint16_t>(to, from, n);
}

// Writes the entry in capitals when the line holds it at i (in any case) and
// moves i to its last character, or for a whole word onto the delimiter
// after it.
[[gnu::always_inline]] inline bool ApplyKeptWord(const KeptWord& entry, const FormatLine& line, uint8_t* out, int& i) {
  int n = int(entry.Word.size());
  if (i + n > line.N) return false;
  for (int j = 3; j < n; ++j) {  // the first three are known from the indexes
    if (Upper[line.In[i + j]] != static_cast<uint8_t>(entry.Word[size_t(j)])) return false;
  }
  if (entry.WholeWord && !EndsWord(line, i + n)) return false;
  CopyShort(out + i, entry.Word.data(), n);
  i = entry.WholeWord ? i + n : i + n - 1;
  return true;
}

// The first entry of the group among the candidates that applies, if any.
template <size_t N>
[[gnu::always_inline]] inline void ApplyFirstOf(const std::array<KeptWord, N>& group, uint64_t candidates, const FormatLine& line, uint8_t* out,
                  int& i) {
  for (; candidates != 0; candidates &= candidates - 1) {
    if (ApplyKeptWord(group[size_t(__builtin_ctzll(candidates))], line, out, i)) return;
  }
}

// A version number like «V1.0» keeps a lower-case "v".
bool ApplyVersionRule(const FormatLine& line, uint8_t* out, int i) {
  if (Upper[line.In[i]] != 'V' || !Has(line.In[i + 1], Digit) || i + 1 >= line.N) return false;
  out[i] = 'v';
  return true;
}

// A dot and three letters followed by a word end are written in capitals.
bool ApplyExtensionRule(const FormatLine& line, uint8_t* out, int i) {
  const uint8_t* at = line.In + i;
  if (at[0] != '.' || i + 4 > line.N) return false;
  if (!Has(at[1], Letter) || !Has(at[2], Letter) || !Has(at[3], Letter) || !EndsWord(line, i + 4)) return false;
  for (int j = 0; j < 4; ++j) out[i + j] = Upper[at[j]];
  return true;
}

// The word rules at a word start where the indexes found some; the second
// group is tried on wherever the first has moved to. Returns the position
// the pass may next try one.
int ApplyWordRules(const FormatLine& line, uint8_t* out, int i, uint64_t rules) {
  const int start = i;
  if (!((rules & VersionBit) && ApplyVersionRule(line, out, i)) &&
      !((rules & ExtensionBit) && ApplyExtensionRule(line, out, i))) {
    ApplyFirstOf(FirstGroup, rules & FirstGroupBits, line, out, i);
  }
  if (i < line.N) {
    uint64_t second = i == start ? rules : RulesAt(line.In + i);
    ApplyFirstOf(SecondGroup, (second & SecondGroupBits) >> SecondGroupBit, line, out, i);
  }
  return i + 1;
}

// Also notes a "www." at a word start: the addresses are looked for only
// in a line that may hold one.
void ApplyWordRules(FormatLine& line, uint8_t* out) {
  int next = 0;  // no rule is tried before it: a rule moved past
  for (int w = 0, words = StepWords(line); w < words; ++w) {
    for (uint64_t starts = line.Starts[w]; starts != 0; starts &= starts - 1) {
      int k = w * 64 + __builtin_ctzll(starts);
      uint64_t rules = RulesAt(line.In + k);
      if (rules == 0) [[likely]]
        continue;
      if (rules & WwwBit) line.MayHoldAddress |= line.In[k + 3] == '.';
      if (k >= next && (rules & ~WwwBit) != 0) next = ApplyWordRules(line, out, k, rules);
    }
  }
}

// The casing of the letter after an apostrophe that follows a blank.
void CapitaliseOpenings(const FormatLine& line, uint8_t* out) {
  for (int w = 0, words = StepWords(line); w < words; ++w) {
    for (uint64_t openings = line.Openings[w]; openings != 0; openings &= openings - 1) {
      int k = w * 64 + __builtin_ctzll(openings) + 1;
      if (k < line.N) out[k] = Upper[line.In[k]];
    }
  }
}

// ---------------------------------------------------------------- addresses

// What the pass over a line has seen of an address in the blank-separated
// word it is in: openers only so far up to LeadEnd, an '@' after a letter
// or digit, a match.
struct AddressScan {
  int TokenStart = 0;
  int LeadEnd = 0;
  bool AtSeen = false;
  bool Address = false;
};

// A web address or an e-mail address means something only as it is written:
// the whole blank-separated word it stands in is given back unchanged,
// after whatever the rules wrote into it (no kept word holds a blank).
void EndToken(const FormatLine& line, AddressScan& scan, uint8_t* out, int end) {
  if (scan.Address) std::memcpy(out + scan.TokenStart, line.In + scan.TokenStart, size_t(end - scan.TokenStart));
  scan = {end + 1, end + 1, false, false};
}

bool AlnumAt(const FormatLine& line, int k) { return k >= 0 && k < line.N && Has(line.In[k], Letter | Digit); }

// A word is an address when it holds "://" after a letter (a scheme), starts
// with "www." and more (after any opening brackets or quotes), or holds an
// '@' after a letter or digit and, later, a dot before one.
void NoteAddressMark(const FormatLine& line, AddressScan& scan, uint8_t* out, int k) {
  const uint8_t* in = line.In;
  switch (in[k]) {
    case ' ':
      EndToken(line, scan, out, k);
      return;
    case '@':
      scan.AtSeen |= AlnumAt(line, k - 1);
      return;
    case '.':
      scan.Address |= scan.AtSeen && AlnumAt(line, k + 1);
      return;
    case ':':
      scan.Address |= k > 0 && Has(in[k - 1], Letter) && in[k + 1] == '/' && in[k + 2] == '/' && k + 2 < line.N;
      return;
    case 'w':
    case 'W':
      scan.Address |= k == scan.LeadEnd && Upper[in[k + 1]] == 'W' && Upper[in[k + 2]] == 'W' && in[k + 3] == '.' &&
                      AlnumAt(line, k + 4);
      return;
    default:
      if (k == scan.LeadEnd && AddressOpeners.find(char(in[k])) != std::string_view::npos) scan.LeadEnd = k + 1;
      return;
  }
}

void KeepAddresses(const FormatLine& line, uint8_t* out) {
  AddressScan scan;
  for (int k = 0; k < line.N; ++k) NoteAddressMark(line, scan, out, k);
  EndToken(line, scan, out, line.N);
}

// Formats text into out (which may be text itself); returns the length.
int FormatInto(const CountedString& text, char* out, FormatLine& line, FormatterInstructions most) {
  line.N = TrimmedLength(text);
  CaseLine(line, text.Chars, out, most);
  uint8_t* to = reinterpret_cast<uint8_t*>(out);
  if (line.AnyOpening) CapitaliseOpenings(line, to);
  ApplyWordRules(line, to);
  if (line.MayHoldAddress) KeepAddresses(line, to);
  return line.N;
}

// Whether the first line.N characters of text differ from the line as it
// was; a formatted line differs nearly always in its first step.
bool Differs(const FormatLine& line, const char* text) {
  for (int k = 0; k < line.N; k += Lanes) {
    uint32_t inLine = line.N - k >= Lanes ? 0xFFFF : (1u << (line.N - k)) - 1;
    if (~LaneBits(Bytes(LoadStep(text, k) == Load(line.In + k))) & inLine) return true;
  }
  return false;
}

}  // namespace

CountedString FormatDescription(const CountedString& line, FormatterInstructions most) {
  FormatLine pass;
  CountedString result;
  result.Length = uint8_t(FormatInto(line, result.Chars, pass, most));
  return result;
}

CountedString FormatDescription(const CountedString& line) {
  return FormatDescription(line, FormatterInstructions::WideByteShuffle);
}

bool FormatDescriptionInPlace(CountedString& line) {
  FormatLine pass;
  int length = line.Size();
  line.Length = uint8_t(FormatInto(line, line.Chars, pass, FormatterInstructions::WideByteShuffle));
  return line.Length != length || Differs(pass, line.Chars);
}

namespace {

// The pattern character that stands for a casing delimiter or a text end.
constexpr uint8_t DelimiterOrEnd = 1;

bool PatternCharMatches(uint8_t pc, const CountedString& text, int pos) {
  uint8_t tc = text.At(pos);
  switch (pc) {
    case '@':
      return Has(tc, Letter);
    case '#':
      return Has(tc, Digit);
    case '?':
      return true;
    case DelimiterOrEnd:
      return Has(tc, CasingDelimiter) || pos == 1 || pos == text.Size();
    default:
      return pc == tc;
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
