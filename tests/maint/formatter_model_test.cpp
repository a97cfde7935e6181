// The formatter against a plain model of its rules: the casing pass over the
// whole line, then the word pass over an upper-cased copy, then addresses put
// back, each done the slow and obvious way. The formatter itself does all of
// it in one pass with tables, so this is what keeps its shortcuts honest on
// lines no hand-written case covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "maint/formatter.h"
#include "maint/formatter_cases.h"

namespace {

const std::string Casing = " .-[({*/\\<>&\":_";
const std::string WordEnds = " ',.-[({*/\\<>&\":_";

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }
char Up(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char Down(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool In(const std::string& set, char c) { return set.find(c) != std::string::npos; }

struct ModelWord {
  std::string Word;
  bool Whole;
};

// A trailing "+" marks the words that need no word end after them.
std::vector<ModelWord> Words(std::string_view spaced) {
  std::vector<ModelWord> words;
  size_t at = 0;
  while (at < spaced.size()) {
    size_t end = spaced.find(' ', at);
    if (end == std::string_view::npos) end = spaced.size();
    std::string word(spaced.substr(at, end - at));
    bool whole = word.back() != '+';
    if (!whole) word.pop_back();
    words.push_back({word, whole});
    at = end + 1;
  }
  return words;
}

const std::vector<ModelWord> First = Words(
    "OS/2 MS-DOS+ CD-ROM+ CD DOS XXX <ASP> PC DL D/L UL U/L KS RG BBS+ FILE_ID.DIZ EXE ZIP PKZIP ARJ ZOO LZH LHA "
    "ARC HYP UC2 PAK SQZ COM ANSI ASCII BAT");
const std::vector<ModelWord> Second = Words(
    "MCI GIF JPG JPEG PCX TIFF COMM RIP IRQ GUI IFF LBM BMP TGA MOD WAV VOC S3M MTM RA NEW! [NEW] (NEW) *NEW* "
    "<NEW>");

bool ApplyWord(const ModelWord& w, std::string& s, const std::string& u, size_t& i) {
  if (i + w.Word.size() > u.size() || u.compare(i, w.Word.size(), w.Word) != 0) return false;
  size_t after = i + w.Word.size();
  if (w.Whole && after < u.size() && !In(WordEnds, u[after])) return false;
  s.replace(i, w.Word.size(), w.Word);
  i = w.Whole ? after : after - 1;
  return true;
}

void TryGroup(const std::vector<ModelWord>& group, std::string& s, const std::string& u, size_t& i) {
  for (const ModelWord& w : group) {
    if (ApplyWord(w, s, u, i)) return;
  }
}

bool IsAddress(const std::string& token) {
  size_t lead = token.find_first_not_of("(<[{\"'");
  if (lead != std::string::npos && token.size() > lead + 4) {
    std::string head = token.substr(lead, 4);
    for (char& c : head) c = Up(c);
    if (head == "WWW." && IsAlnum(token[lead + 4])) return true;
  }
  for (size_t p = token.find("://"); p != std::string::npos; p = token.find("://", p + 1)) {
    if (p > 0 && IsLetter(token[p - 1])) return true;
  }
  for (size_t at = token.find('@'); at != std::string::npos; at = token.find('@', at + 1)) {
    if (at == 0 || !IsAlnum(token[at - 1])) continue;
    for (size_t dot = token.find('.', at); dot != std::string::npos; dot = token.find('.', dot + 1)) {
      if (dot + 1 < token.size() && IsAlnum(token[dot + 1])) return true;
    }
  }
  return false;
}

std::string Model(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  const std::string original = line;
  std::string s = line;
  for (size_t i = 0; i < s.size(); ++i) {
    bool capital = i == 0 || In(Casing, s[i - 1]) || (i > 1 && s[i - 2] == ' ' && s[i - 1] == '\'');
    s[i] = capital ? Up(s[i]) : Down(s[i]);
  }
  std::string u = s;
  for (char& c : u) c = Up(c);
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && IsAlnum(u[i - 1])) continue;
    bool done = false;
    if (u[i] == 'V' && i + 1 < u.size() && IsDigit(u[i + 1])) {
      s[i] = 'v';
      done = true;
    } else if (u[i] == '.' && i + 4 <= u.size() && IsLetter(u[i + 1]) && IsLetter(u[i + 2]) && IsLetter(u[i + 3]) &&
               (i + 4 == u.size() || In(WordEnds, u[i + 4]))) {
      for (size_t k = i; k < i + 4; ++k) s[k] = Up(s[k]);
      done = true;
    }
    if (!done) TryGroup(First, s, u, i);
    if (i < s.size()) TryGroup(Second, s, u, i);
  }
  for (size_t start = 0; start < s.size();) {
    size_t end = original.find(' ', start);
    if (end == std::string::npos) end = original.size();
    if (IsAddress(original.substr(start, end - start))) s.replace(start, end - start, original, start, end - start);
    start = end + 1;
  }
  return s;
}

::testing::AssertionResult AgreesWithModel(const std::string& line) {
  std::string got = FormatDescription(CountedString(line)).Str();
  std::string want = Model(line);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "input «" << line << "»: got «" << got << "», the model «" << want << "»";
}

TEST(FormatterModelTest, RandomLinesAgreeWithThePlainModel) {
  std::mt19937 random(20240611);
  for (int n = 0; n < 200000; ++n) ASSERT_TRUE(AgreesWithModel(RandomFormatterLine(random, 24)));
}

// Long runs of letters and digits broken by the bytes on either side of
// the letter and digit ranges ('@' '[' '`' '{' '/' ':') and by the same
// ranges with the top bit set, in lines that run up to the last position a text holds, so that
// words end at, and run through, the line's end.
std::string LongWordLine(std::mt19937& random) {
  static const std::string inside = "AZaz09MmWw5";
  static const std::string outside = "@[`{/: \x7F\x80\xC1\xDA\xE1\xFA\xB0\xB9\xFF.";
  std::uniform_int_distribution<size_t> pickIn(0, inside.size() - 1), pickOut(0, outside.size() - 1);
  std::uniform_int_distribution<int> runLength(0, 20), length(200, 280);
  std::string line;
  while (line.size() < 255) {
    for (int n = runLength(random); n > 0; --n) line += inside[pickIn(random)];
    line += outside[pickOut(random)];
  }
  line.resize(std::min<size_t>(255, size_t(length(random))));  // a third of them full
  return line;
}

TEST(FormatterModelTest, LongWordsAndRangeEdgesAgreeWithThePlainModel) {
  std::mt19937 random(7141);
  for (int n = 0; n < 20000; ++n) ASSERT_TRUE(AgreesWithModel(LongWordLine(random)));
}

TEST(FormatterModelTest, ModelKnowsTheWorkedExamples) {
  // The model is only worth comparing against when it holds the rules too.
  EXPECT_EQ(Model("zip(new) pkzip 2.04g"), "ZIP(NEW) PKZIP 2.04g");
  EXPECT_EQ(Model("bbs3m cd-roms ms-dos6.22 (NEW)"), "BBS3M CD-ROMs MS-DOS6.22 (NEW)");
  EXPECT_EQ(Model("a .ZIP and .arjfile v1.0 o'neil's 'tis  "), "A .ZIP And .Arjfile v1.0 O'neil's 'Tis");
  EXPECT_EQ(Model("see http://a.b/c or joe@x.org"), "See http://a.b/c Or joe@x.org");
}

}  // namespace
