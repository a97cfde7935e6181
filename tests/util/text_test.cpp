/*
 * Pins down the text helpers at their edges: colour codes, letter case, padding, trimming,
 * replacing, number conversion and word extraction. Tables of inputs go through the functions, and
 * results are compared as whole strings, so a wrong length shows up as well as a wrong character.
 * Two limits run through the tests: text holds at most 255 characters, and positions are counted
 * from 1. Bytes above 127 appear in several tables because they have to pass through unchanged.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// n must not be negative: the cast would turn it into a huge size.
std::string Repeat(char ch, int n) { return std::string(static_cast<size_t>(n), ch); }

struct TextCase {
  std::string Input;
  std::string Expected;
};

TEST(StripColourCodes, DropsEverySequenceAndOnlyThose) {
  // A bar or a backquote takes the two characters after it, a caret takes one. In "a^1b`0Fc" that
  // removes "^1" and "`0F" and leaves "abc". The characters taken are not examined, so in "||1a"
  // the first bar consumes "|1" and the "a" stays.
  const std::vector<TextCase> cases = {
      {"|15Hello |07World", "Hello World"},
      {"a^1b`0Fc", "abc"},
      {"|x!rest", "rest"},  // any two characters after the bar go
      {"abc|", "abc"},      // cut off by the end
      {"x|1", "x"},
      {"x`", "x"},
      {"x^", "x"},
      {"^^^^", ""},   // a caret eats the caret after it
      {"||1a", "a"},  // the second bar is a code character
      {"", ""},
      {"plain \xE9\xB3 text", "plain \xE9\xB3 text"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(StripColourCodes(c.Input).Str(), c.Expected) << "input: " << c.Input;
  }
}

TEST(StripColourCodes, FullTextEndingInBarEndsNormally) {
  // The bar is character 255, the last one a text can hold, so both of its code characters lie
  // past the end. An 8-bit position moved beyond it would wrap round instead of ending the loop.
  std::string text = Repeat('a', 254) + "|";
  EXPECT_EQ(StripColourCodes(text).Str(), Repeat('a', 254));
}

TEST(CaseChanges, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperCase("abc xyz \x84\xE9 ABC 09{}@[`").Str(), "ABC XYZ \x84\xE9 ABC 09{}@[`");
  EXPECT_EQ(UpperCase("").Str(), "");
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int ch = 0; ch < 256; ++ch) {
    uint8_t c = static_cast<uint8_t>(ch);
    uint8_t upper = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
    uint8_t lower = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
    EXPECT_EQ(UpperCaseChar(c), upper) << "char " << ch;
    EXPECT_EQ(LowerCaseChar(c), lower) << "char " << ch;
  }
}

TEST(UpperCaseRange, ChangesOnlyTheRangeInsideTheText) {
  struct Case {
    std::string Input;
    uint8_t Start, Count;
    std::string Expected;
  };
  // Start is 1-based: in "a.zip", start 4 is the "i", so a count of 4 reaches only "i" and "p".
  // Start 0 with count 2 covers positions 0 and 1, and only position 1 exists, which gives
  // "A.zip".
  const std::vector<Case> cases = {
      {"a.zip", 2, 4, "a.ZIP"}, {"a.zip", 4, 4, "a.zIP"},  // past the end is ignored
      {"a.zip", 1, 0, "a.zip"},                            // count 0 changes nothing
      {"a.zip", 6, 3, "a.zip"},                            // starts past the end
      {"a.zip", 0, 2, "A.zip"},                            // position 0 is not in the text
      {"abc", 1, 255, "ABC"},   {"abc", 255, 255, "abc"},  // start + count passes 255 without wrapping
  };
  for (const Case& c : cases) {
    // The uint8_t values are cast to int in the message, since a stream would print them as
    // characters.
    EXPECT_EQ(UpperCaseRange(c.Input, c.Start, c.Count).Str(), c.Expected)
        << c.Input << " from " << int(c.Start) << " count " << int(c.Count);
  }
}

TEST(Padding, CutOrFillToTheWidth) {
  struct Case {
    std::string Input;
    char Fill;
    int16_t Width;
    std::string Right, Left;
  };
  // A width of zero or less gives an empty text. For "x" at width 300 the cut at 255 falls on the
  // end in both directions: on the right it drops fill, but on the left the 299 fill characters
  // come first and the "x" itself is lost.
  const std::vector<Case> cases = {
      {"AB", '.', 5, "AB...", "...AB"},   {"7", ' ', 3, "7  ", "  7"},
      {"ABCDEF", ' ', 4, "ABCD", "ABCD"}, {"12345", ' ', 3, "123", "123"},  // the end is cut on both sides
      {"ABC", ' ', 3, "ABC", "ABC"},      {"ABC", ' ', 0, "", ""},
      {"ABC", ' ', -1, "", ""},           {"", ' ', -32768, "", ""},
      {"", '-', 2, "--", "--"},           {"x", '-', 300, "x" + Repeat('-', 254), Repeat('-', 255)},  // cut at 255
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.Input, c.Fill, c.Width).Str(), c.Right) << c.Input << " " << c.Width;
    EXPECT_EQ(PadLeft(c.Input, c.Fill, c.Width).Str(), c.Left) << c.Input << " " << c.Width;
  }
}

TEST(Padding, ProgressBarOfMiddleDots) {
  const uint8_t dot = 250;
  // The text starts as a single dot, so 49 more are filled in. Character 250 is above 127 and
  // negative where char is signed, which makes this a check that the fill byte survives the
  // conversion.
  EXPECT_EQ(PadRight(CountedString::Of(dot), dot, 50).Str(), std::string(50, '\xFA'));
}

TEST(Trimming, RemovesOnlyTheGivenCharacterAtTheGivenEnd) {
  struct Case {
    std::string Input;
    char Ch;
    std::string Leading, Trailing, Removed;
  };
  // In "xxaxbxx" the inner "x" tells the functions apart: both trims keep it and only RemoveChar
  // takes it out.
  const std::vector<Case> cases = {
      {"  a b ", ' ', "a b ", "  a b", "ab"},
      {"   ", ' ', "", "", ""},
      {"", ' ', "", "", ""},
      {"abc", ' ', "abc", "abc", "abc"},
      {"xxaxbxx", 'x', "axbxx", "xxaxb", "ab"},
      {"\t a \t", ' ', "\t a \t", "\t a \t", "\ta\t"},  // tabs are not blanks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeading(c.Input, c.Ch).Str(), c.Leading) << "[" << c.Input << "]";
    EXPECT_EQ(TrimTrailing(c.Input, c.Ch).Str(), c.Trailing) << "[" << c.Input << "]";
    EXPECT_EQ(RemoveChar(c.Input, c.Ch).Str(), c.Removed) << "[" << c.Input << "]";
  }
}

TEST(ReplaceChar, ReplacesEveryOccurrence) {
  EXPECT_EQ(ReplaceChar("My_Cool_File_", '_', ' ').Str(), "My Cool File ");
  EXPECT_EQ(ReplaceChar("a_b", '_', '_').Str(), "a_b");
  EXPECT_EQ(ReplaceChar("abc", '_', ' ').Str(), "abc");
  EXPECT_EQ(ReplaceChar("\xFA\xFA.", '\xFA', 'x').Str(), "xx.");
}

TEST(ReplaceText, ReplacesEachOccurrenceOnce) {
  struct Case {
    std::string Input, Search, Replacement, Expected;
  };
  // Matching goes from left to right and resumes behind the inserted text. That is why "aaaa" with
  // "aa" gives two matches, not three, and why a replacement that contains the search text does
  // not loop for ever. An empty search text changes nothing.
  const std::vector<Case> cases = {
      {"x ~AF y ~AF", "~AF", "C:\\A~AF.ZIP", "x C:\\A~AF.ZIP y C:\\A~AF.ZIP"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"aaaa", "aa", "b", "bb"},
      {"abcabc", "b", "", "acac"},
      {"abab", "ab", "ab", "abab"},
      {"abc", "", "x", "abc"},
      {"no match", "zz", "y", "no match"},
      {"~af ~AF", "~AF", "X", "~af X"},  // case-sensitive
      {"ab", "abc", "x", "ab"},
      {"xx", "x", "xyx", "xyxxyx"},  // never expanded again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceText(c.Input, c.Search, c.Replacement).Str(), c.Expected)
        << c.Input << " / " << c.Search << " / " << c.Replacement;
  }
}

TEST(ReplaceText, GrowthIsCutAt255AndEnds) {
  std::string text = Repeat('a', 200);
  CountedString result = ReplaceText(text, "a", "bb");
  // Uncut, the result would be 400 characters. As 255 is odd, the last "b" is the first half of a
  // replacement.
  EXPECT_EQ(result.Str(), Repeat('b', 255));
  // The cut drops the tail of the text: what remains is replacements only.
  result = ReplaceText(Repeat('a', 10) + "~X" + Repeat('c', 240), "~X", Repeat('r', 20));
  // 10 + 20 + 240 is 270 characters, so 15 of the c's fall off the end and 225 remain.
  EXPECT_EQ(result.Str(), Repeat('a', 10) + Repeat('r', 20) + Repeat('c', 225));
}

TEST(IntToText, DecimalWithoutPadding) {
  struct Case {
    int32_t Value;
    std::string Expected;
  };
  // The smallest value is written as a subtraction because 2147483648 alone does not fit in 32
  // bits.
  const std::vector<Case> cases = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {1000000, "1000000"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntToText(c.Value).Str(), c.Expected);
}

TEST(TextToInt, AcceptsOnlyWholeNumbers) {
  struct Case {
    std::string Input;
    int32_t Expected;
  };
  // The sign decides how large a number may be: "-$80000000" is the smallest int32_t, while
  // "$80000000" without the minus is one too many and is refused. Blanks are accepted only in
  // front of the sign, so " 7" is a number but "7 " and "- 5" are not.
  const std::vector<Case> cases = {
      {"15", 15},
      {" 7", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"+$a", 10},
      {"07", 7},
      {"+12", 12},
      {"   -300", -300},
      {"0", 0},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-$80000000", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"0000000000000000000000000042", 42},
      // Not numbers: -1.
      {"7 ", -1},
      {"", -1},
      {"   ", -1},
      {"x1", -1},
      {"1x", -1},
      {"-", -1},
      {"+", -1},
      {"$", -1},
      {"-$", -1},
      {"+-5", -1},
      {"- 5", -1},
      {"$G", -1},
      {"1F", -1},  // hex digits need the "$"
      {"2147483648", -1},
      {"-2147483649", -1},
      {"$80000000", -1},
      {"$FFFFFFFF", -1},
      {"99999999999999999999", -1},
      {"\t5", -1},  // only blanks are skipped
      {"1.5", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToInt(c.Input), c.Expected) << "[" << c.Input << "]";
  }
}

TEST(ParseInteger, TellsMinusOneFromNoNumber) {
  int32_t value = 7;
  EXPECT_TRUE(ParseInteger(" -1", value));
  EXPECT_EQ(value, -1);
  // Set back to 7 so that the -1 left by the parse before cannot pass for the result of this one.
  value = 7;
  EXPECT_TRUE(ParseInteger("-$1", value));
  EXPECT_EQ(value, -1);
  value = 7;
  EXPECT_FALSE(ParseInteger("-1 ", value));
  EXPECT_FALSE(ParseInteger("", value));
  EXPECT_EQ(value, 7);  // a failed parse leaves the value alone
}

TEST(TextToInt, RoundTripsIntToText) {
  // -1 is also the answer for text that is no number, so for that value this check cannot tell
  // success from failure.
  for (int32_t v : {0, 1, -1, 42, -42, 65535, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(TextToInt(IntToText(v)), v);
  }
}

TEST(ExtractWord, CountsBlankSeparatedWords) {
  struct Case {
    std::string Input;
    uint8_t N;
    std::string Expected;
  };
  const std::string line = "  FILE.ZIP   first  line ";
  // Words are numbered from 1 and runs of blanks count as one gap. The blank at the end of the
  // line does not open a fourth word, and number 0 gives an empty text.
  const std::vector<Case> cases = {
      {line, 1, "FILE.ZIP"}, {line, 2, "first"}, {line, 3, "line"},     {line, 4, ""},
      {line, 0, ""},         {line, 255, ""},    {"", 1, ""},           {"   ", 1, ""},
      {"one", 1, "one"},     {"one", 2, ""},     {"a\tb c", 1, "a\tb"},  // only blanks separate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractWord(c.Input, c.N).Str(), c.Expected) << "[" << c.Input << "] " << int(c.N);
  }
}

TEST(ExtractWord, LastWordOfAFullText) {
  // 255 characters without a blank to spare: the last word still counts.
  std::string text = Repeat('a', 100) + " " + Repeat('b', 154);
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(ExtractWord(text, 2).Str(), Repeat('b', 154));
  EXPECT_EQ(ExtractWord(Repeat('z', 255), 1).Str(), Repeat('z', 255));
}

}  // namespace
