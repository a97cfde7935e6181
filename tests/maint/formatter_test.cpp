/*
 * Checks the description formatter and the pattern matcher against hand-written tables, where a
 * row holds an input, the exact result wanted and a phrase saying what the row shows. Formatter
 * rows pass through ExpectFormats, which calls Format for each and compares whole strings, so a
 * row also fixes the characters that must stay untouched. The tests go rule by rule: casing, kept
 * words, versions, extensions, then addresses, with the length limits and high bytes among them.
 * The tests share no state and may run in any order.
 */
#include "maint/formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maint/formatter_cases.h"

namespace {

std::string Format(const std::string& line) { return FormatDescription(CountedString(line)).Str(); }

// EXPECT_EQ rather than ASSERT_EQ lets the rest of the table run after a failing row. A failure is
// reported at the line inside this helper, not at the row, so the message carries the input and
// the Shows phrase to find it by.
void ExpectFormats(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Format(c.Input), c.Expected) << "input «" << c.Input << "»: " << c.Shows;
  }
}

// Builds lines of an exact length: 63 times "zip " is 252 characters, and a last "zip" makes 255.
// A count of zero gives an empty text.
std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int k = 0; k < times; ++k) text += part;
  return text;
}

TEST(FormatDescriptionTest, ReferenceExamples) { ExpectFormats(FormatterReferenceExamples()); }

// Casing runs before kept words are looked for. In "o'zip" the apostrophe follows a letter, so
// casing leaves "O'zip"; the z still stands after a character that is neither letter nor digit, so
// ZIP is then found there and the result is "O'ZIP".
TEST(FormatDescriptionTest, CasingPass) {
  ExpectFormats({
      {"MIXED cAsE", "Mixed Case", "first letters up, the rest down"},
      {"a.b-c[d(e{f*g/h\\i<j>k&l\"m:n_o", "A.B-C[D(E{F*G/H\\I<J>K&L\"M:N_O",
       "every casing delimiter capitalises the next letter"},
      {"a)b}c]d!e,f+g", "A)b}c]d!e,f+g", "closing brackets, ! , and + are no casing delimiters"},
      {"a.'b", "A.'b", "only a blank before the apostrophe counts"},
      {"'tis", "'tis", "an apostrophe at position 1 has no blank before it"},
      {"  zip", "  ZIP", "leading blanks are kept"},
      {"a  b  ", "A  B", "inner blanks kept, trailing blanks removed"},
      {"o'zip", "O'ZIP", "an apostrophe lets a kept word start after it"},
  });
}

// Trailing blanks go first, which is why a line of blanks ends up empty although leading blanks
// are otherwise kept. For "v" and "v1" casing makes a capital V in both, and only a digit right
// after it turns it back to lower case.
TEST(FormatDescriptionTest, EmptyBlankAndShortLines) {
  ExpectFormats({
      {"", "", "empty line"},
      {" ", "", "one blank"},
      {"     ", "", "a line of blanks"},
      {"a", "A", "one letter is upper-cased"},
      {"Z", "Z", "a capital stays"},
      {"v", "V", "a lone v is no version"},
      {"1", "1", "a digit stays"},
      {"v1", "v1", "the shortest version"},
  });
}

// Casing alone would turn "file_id.diz" into "File_Id.Diz", since both the underscore and the dot
// capitalise what follows. The kept word has to be matched as one piece across those delimiters.
TEST(FormatDescriptionTest, FirstGroupWords) {
  ExpectFormats({
      {"os/2 warp", "OS/2 Warp", "OS/2"},
      {"ms-dos", "MS-DOS", "MS-DOS"},
      {"runs under dos", "Runs Under DOS", "DOS"},
      {"xxx rated", "XXX Rated", "XXX"},
      {"<asp> member", "<ASP> Member", "<ASP>"},
      {"for the pc", "For The PC", "PC"},
      {"dl and ul", "DL And UL", "DL, UL"},
      {"d/l u/l", "D/L U/L", "D/L, U/L"},
      {"ks and rg", "KS And RG", "KS, RG"},
      {"file_id.diz inside", "FILE_ID.DIZ Inside", "FILE_ID.DIZ with its inner delimiters"},
      {"exe zip pkzip arj zoo", "EXE ZIP PKZIP ARJ ZOO", "archive words"},
      {"lzh lha arc hyp uc2", "LZH LHA ARC HYP UC2", "archive words"},
      {"pak sqz com ansi ascii bat", "PAK SQZ COM ANSI ASCII BAT", "more first-group words"},
  });
}

// A first-group word that fails its word-end test must not end the search at that position. In
// "pcx" the PC matches but is followed by X, so the second group is still tried and finds PCX;
// "comm" passes over COM in the same way.
TEST(FormatDescriptionTest, SecondGroupWords) {
  ExpectFormats({
      {"mci gif jpg jpeg pcx", "MCI GIF JPG JPEG PCX", "PC needs a word end, PCX is found"},
      {"tiff comm rip irq gui", "TIFF COMM RIP IRQ GUI", "COM needs a word end, COMM is found"},
      {"iff lbm bmp tga mod", "IFF LBM BMP TGA MOD", "picture and music words"},
      {"wav voc s3m mtm ra", "WAV VOC S3M MTM RA", "VOC is no version, S3M has a digit"},
      {"new! [new] (new) *new* <new>", "NEW! [NEW] (NEW) *NEW* <NEW>", "every new tag"},
  });
}

// Both sides are tested by different rules: the character before must be neither letter nor digit,
// while the one after must be in the word-end set or be the end of the line. A closing parenthesis
// is not in that set, so "(zip)" keeps just the capital that casing gave it.
TEST(FormatDescriptionTest, WholeWordNeedsWordEnd) {
  ExpectFormats({
      {"zipped files", "Zipped Files", "ZIP followed by a letter"},
      {"dosshell", "Dosshell", "DOS followed by a letter"},
      {"gifs", "Gifs", "GIF followed by a letter"},
      {"zip's", "ZIP's", "the apostrophe ends a word"},
      {"gif,jpg", "GIF,JPG", "the comma ends a word and the next one starts"},
      {"zip-file", "ZIP-File", "the hyphen ends a word"},
      {"(zip)", "(Zip)", "a closing parenthesis is no word end"},
      {"agif", "Agif", "not at a word start"},
      {"2gif", "2gif", "a digit before is a word character"},
      {"_gif", "_GIF", "an underscore before is no word character"},
  });
}

// After one of these words the position rests on its last character instead of passing it. In
// "bbs3m" that is the S, where the second group finds S3M. In "bbs(new)" nothing matches at the S,
// and the parenthesis then follows a letter, so it is no word start and the tag is missed.
TEST(FormatDescriptionTest, WordsWithoutWholeWordFlag) {
  ExpectFormats({
      {"cd-rom drive", "CD-ROM Drive", "CD-ROM is tried before CD"},
      {"cd-roms", "CD-ROMs", "CD-ROM inside a longer word"},
      {"cd-r media", "CD-R Media", "CD alone ends at the hyphen"},
      {"cd player", "CD Player", "CD"},
      {"ms-dosshell", "MS-DOSshell", "MS-DOS inside a longer word"},
      {"bbsing", "BBSing", "BBS inside a longer word"},
      {"thebbs", "Thebbs", "even these need a word start"},
      {"bbs3m", "BBS3M", "the second group is tried on the last character of BBS"},
      {"bbs(new)", "BBS(New)", "after BBS the tag's parenthesis follows a word character"},
  });
}

// After a whole first-group word the position moves to the delimiter behind it, and the second
// group alone is tried there. In "zip[new]" it finds [NEW] at the bracket. GIF is itself a
// second-group word, so in "gif(new)" the parenthesis is stepped over and casing's "(New)"
// remains.
TEST(FormatDescriptionTest, TagsRightAfterAWord) {
  ExpectFormats({
      {"zip[new]", "ZIP[NEW]", "second group on the delimiter after a first-group word"},
      {"exe*new*", "EXE*NEW*", "second group on the delimiter after a first-group word"},
      {"arj<new>", "ARJ<NEW>", "second group on the delimiter after a first-group word"},
      {"zip<asp>", "ZIP<Asp>", "the first group is not tried on that delimiter"},
      {"gif(new)", "GIF(New)", "after a second-group word no further tag is tried"},
  });
}

TEST(FormatDescriptionTest, VersionRule) {
  ExpectFormats({
      {"version V2 and v10", "Version v2 And v10", "v before a digit at a word start"},
      {"abc-v2", "Abc-v2", "after a hyphen"},
      {"vga card", "Vga Card", "v before a letter stays a capital"},
      {"v.1", "V.1", "the digit must follow at once"},
  });
}

// The dot itself must be at a word start, so in "a.txt" the rule does not apply and casing's "Txt"
// stays. Kept words are separate from this: in "a.zip" the z follows a dot, so ZIP would be found
// as a word.
TEST(FormatDescriptionTest, ExtensionRule) {
  ExpectFormats({
      {".txt readme", ".TXT Readme", "any three letters, followed by a blank"},
      {"see .ico", "See .ICO", "at the end of the line"},
      {".doc,", ".DOC,", "followed by a comma"},
      {"x .txt's", "X .TXT's", "followed by an apostrophe"},
      {".tar.gz", ".TAR.Gz", "followed by a dot; two letters are too few"},
      {".gz", ".Gz", "fewer than four characters"},
      {".do1 x", ".Do1 X", "a digit is no letter"},
      {"(.txt)", "(.Txt)", "a closing parenthesis is no word end"},
      {"a.txt", "A.Txt", "a dot after a letter is no word start"},
      {"..txt", "..TXT", "a dot after a dot is a word start"},
  });
}

// These bytes count as neither casing delimiters nor letters. The first makes casing lower the
// letter after them, the second lets a word start there, so "\x82zip" stays lower-case in casing
// and is then raised as a kept word.
TEST(FormatDescriptionTest, BytesAbove127) {
  ExpectFormats({
      {"\xE1\xE9\xFC", "\xE1\xE9\xFC", "never changed"},
      {"\x84LPHA", "\x84lpha", "the character after one is lower-cased"},
      {"d\x82J\x85 VU", "D\x82j\x85 Vu", "inside a word"},
      {"\x82zip", "\x82ZIP", "a kept word right after one is at a word start"},
      {"x\x82zip", "X\x82ZIP", "a kept word right after one is at a word start"},
      {"x\x82v2", "X\x82v2", "a version right after one"},
      {"\x82.zip", "\x82.ZIP", "an extension right after one"},
  });
}

// The inputs are all 255 characters long, so that matches end exactly at, or look beyond, the last
// position. With 250 letters and " .abc" the dot is at position 252 and the c at 255, and the end
// of the line has to serve as the word end.
TEST(FormatDescriptionTest, LongestLines) {
  ExpectFormats({
      {Repeat("zip ", 63) + "zip", Repeat("ZIP ", 63) + "ZIP",
       "255 characters; the last whole word moves past position 255"},
      {std::string(250, 'x') + " .abc", "X" + std::string(249, 'x') + " .ABC", "an extension ending at position 255"},
      {std::string(252, 'a') + " v9", "A" + std::string(251, 'a') + " v9", "a version at positions 254 and 255"},
      {std::string(254, ' ') + "a", std::string(254, ' ') + "A", "the last position"},
      {std::string(255, ' '), "", "255 blanks"},
  });
}

TEST(FormatDescriptionTest, AddressesStayAsWritten) {
  ExpectFormats({
      {"see http://home.mnet-online.de/horst.muc/ now", "See http://home.mnet-online.de/horst.muc/ Now",
       "a web address, with the words around it formatted"},
      {"FTP://FTP.SIMTEL.NET/pub/msdos", "FTP://FTP.SIMTEL.NET/pub/msdos", "any scheme, capitals kept"},
      {"(http://x.org/zip.zip) zip", "(http://x.org/zip.zip) ZIP", "brackets around it belong to the word"},
      {"www.example.com/v2.zip", "www.example.com/v2.zip", "www. without a scheme"},
      {"\"WWW.BBS.ORG\"", "\"WWW.BBS.ORG\"", "www. after a quote"},
      {"mail Horst.Muc@T-Online.DE today", "Mail Horst.Muc@T-Online.DE Today", "an e-mail address"},
      {"<sysop@bbs.gif.com>,", "<sysop@bbs.gif.com>,", "kept words inside are left alone too"},
      {"mailto:joe@x.org", "mailto:joe@x.org", "with its scheme"},
  });
}

// Each row misses one condition of an address and so takes the ordinary rules. In "joe@home. zip"
// the blank ends the word right after the dot, so no letter or digit follows it; in "x.org@joe" a
// dot is there but before the @.
TEST(FormatDescriptionTest, NearAddressesAreFormatted) {
  ExpectFormats({
      {"time: 10://", "Time: 10://", "a scheme needs a letter before ://"},
      {"see: //zip", "See: //ZIP", "a colon without // after it"},
      {"awww.zip", "Awww.ZIP", "www. must start the word"},
      {"www.", "Www.", "www. with nothing after"},
      {"me @ home.com", "Me @ Home.COM", "an @ standing alone"},
      {"pay @5.00", "Pay @5.00", "nothing before the @"},
      {"joe@home", "Joe@home", "no dot after the @"},
      {"joe@home. zip", "Joe@home. ZIP", "no letter or digit after the dot; the next word formatted"},
      {"x.org@joe", "X.Org@joe", "the dot before the @"},
  });
}

// Expected is the position of the leftmost match counted from 1, so 0 is free to mean no match.
struct PatternCase {
  std::string Pattern;
  std::string Text;
  int Expected;
  const char* Shows;
};

// In a pattern @ stands for a letter, # for a digit and ? for one character of any kind. Byte 1
// also takes up one character, which must be a casing delimiter or stand first or last in the
// text: "x\x01" on "ax-b" takes the x at 2 and the hyphen at 3, giving 2.
TEST(MatchPatternTest, Positions) {
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows. "\x01b" in one piece would be the single byte 1B, not byte 1 and a b; before Z no
  // split is needed.
  const std::vector<PatternCase> cases = {
      {".@@@", ".Zip", 1, "dot and three letters"},
      {".@@@", ".zi", 0, "text too short"},
      {".@@@", "x.ZIP", 2, "found after the start"},
      {".@@@", ".ZI1", 0, "a digit is no letter"},
      {".@@@",
       ".\xE4"
       "bc",
       0, "a byte above 127 is no letter"},
      {"#?#", "a1b2", 2, "digit, anything, digit"},
      {"#", "ab7", 3, "a digit"},
      {"#", "a12", 2, "the leftmost match"},
      {"@@", "1aZ", 2, "letters of either case"},
      {"@", "123", 0, "no letter"},
      {"?", "x", 1, "any character"},
      {"??", "x", 0, "pattern longer than the text"},
      {"abcd", "abc", 0, "pattern longer than the text"},
      {"", "abc", 0, "empty pattern"},
      {"", "", 0, "empty pattern on empty text"},
      {"Zip", "ZIP", 0, "other characters are case-sensitive"},
      {"ZIP", "a.ZIP", 3, "literal characters"},
      {"\x01", "ab", 1, "byte 1 matches the first position"},
      {"b\x01", "abc", 2, "byte 1 matches the last position"},
      {"\x01ZIP", "A ZIP", 2, "byte 1 on a blank"},
      {"ZIP\x01", "ZIPX", 1, "byte 1 on the last character"},
      {"ZIP\x01", "ZIPXY", 0, "byte 1 on an inner letter"},
      {"x\x01", "ax-b", 2, "byte 1 on a hyphen"},
      {"a\x01"
       "b",
       "a_b", 1, "byte 1 on an underscore"},
      {"a\x01"
       "b",
       "a,b", 0, "the comma is no casing delimiter"},
      {"a\x01"
       "b",
       "a'b", 0, "the apostrophe is no casing delimiter"},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(MatchPattern(CountedString(c.Pattern), CountedString(c.Text)), c.Expected)
        << "pattern «" << c.Pattern << "» on «" << c.Text << "»: " << c.Shows;
  }
}

}  // namespace
