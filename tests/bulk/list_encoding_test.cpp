// The characters of a list as code page 437: UTF-8 and Latin-1 turned into
// the code page, control bytes and escape sequences out of descriptions,
// and how a whole list is taken for UTF-8 or not.
#include "bulk/list_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
  ListEncoding Encoding;
  std::string Line;
  std::string Cp437;
  std::vector<std::string> Changes;  // each must appear in one change, in order
  bool Cut = false;
};

TEST(ListEncoding, LinesBecomeCodePage437AndEveryLossIsNamed) {
  const std::vector<LineCase> cases = {
      {ListEncoding::Utf8, "Caf\xc3\xa9 na\xc3\xafve \xe2\x95\x90", "Caf\x82 na\x8bve \xcd", {}},
      {ListEncoding::Utf8,
       "\xef\xbb\xbf"
       "A.ZIP first line",
       "A.ZIP first line",
       {}},  // the byte order mark goes
      {ListEncoding::Utf8,
       "\xe2\x80\x9cQuoted\xe2\x80\x9d \xe2\x80\x93 it\xe2\x80\x99s\xe2\x80\xa6",
       "\"Quoted\" - it's...",
       {}},
      {ListEncoding::Utf8, "costs 5\xe2\x82\xac", "costs 5?", {"U+20AC \"\xe2\x82\xac\" is not in code page 437"}},
      {ListEncoding::Utf8, "bad \xff byte", "bad ? byte", {"byte \\xFF is not UTF-8"}},
      {ListEncoding::Utf8, "overlong \xc0\xaf", "overlong ??", {"\\xC0", "\\xAF"}},
      // A character cut by the 255-character limit is no fault of the list's.
      {ListEncoding::Utf8, "cut caf\xc3", "cut caf", {}, true},
      {ListEncoding::Latin1, "Caf\xe9 \xa4", "Caf\x82 ?", {"U+00A4"}},
      {ListEncoding::Latin1, "C1 \x85", "C1 ?", {"U+0085 is not"}},
      {ListEncoding::Cp437, "Caf\x82 \xcd\xcd", "Caf\x82 \xcd\xcd", {}},
      {ListEncoding::Cp437, "\x1b[1;33mGold\x1b[0m ring", "Gold ring", {"ESC [1;33m", "ESC [0m"}},
      {ListEncoding::Cp437,
       std::string("a\x07"
                   "b\0c\x7f"
                   "d\te",
                   9),
       "a b c d\te",
       {"\\x07", "\\x00", "\\x7F"}},
      {ListEncoding::Utf8, "\x1b[31mred", "red", {"escape sequence"}},
  };
  for (const LineCase& c : cases) {
    std::vector<std::string> changes;
    EXPECT_EQ(ListLineToCp437(c.Encoding, c.Line, c.Cut, changes), c.Cp437)
        << EncodingName(c.Encoding) << ": " << c.Line;
    ASSERT_EQ(changes.size(), c.Changes.size()) << c.Line;
    for (size_t i = 0; i < changes.size(); ++i)
      EXPECT_NE(changes[i].find(c.Changes[i]), std::string::npos) << changes[i];
  }
}

ListEncoding EncodingOf(const std::vector<std::string>& lines, bool lastCut = false) {
  EncodingVotes votes;
  for (size_t i = 0; i < lines.size(); ++i) CountEncodingLine(votes, lines[i], lastCut && i + 1 == lines.size());
  return ChooseEncoding(votes);
}

TEST(ListEncoding, Utf8OnlyWhenTheWholeListReadsAsIt) {
  EXPECT_EQ(EncodingOf({"A.ZIP plain", "B.ZIP Caf\xc3\xa9"}), ListEncoding::Utf8);
  EXPECT_EQ(EncodingOf({"A.ZIP plain", "B.ZIP ascii"}), ListEncoding::Cp437);
  // Code page 437 box drawing is no UTF-8; one such line decides the list.
  EXPECT_EQ(EncodingOf({"B.ZIP Caf\xc3\xa9", "C.ZIP \xcd\xcd\xcd"}), ListEncoding::Cp437);
  EXPECT_EQ(EncodingOf({"C.ZIP Caf\x82"}), ListEncoding::Cp437);
  EXPECT_EQ(EncodingOf({"B.ZIP Caf\xc3\xa9", "D.ZIP cut \xc3"}, true), ListEncoding::Utf8);
  EXPECT_EQ(EncodingOf({"B.ZIP Caf\xc3\xa9", "D.ZIP not cut \xc3"}, false), ListEncoding::Cp437);
  ListEncoding named = ListEncoding::Cp437;
  for (const char* name : {"utf-8", "utf8"}) {
    ASSERT_TRUE(EncodingByName(name, named));
    EXPECT_EQ(named, ListEncoding::Utf8);
  }
  EXPECT_FALSE(EncodingByName("ebcdic", named));
}

}  // namespace
