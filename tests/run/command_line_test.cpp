/*
 * Checks how the words of the command line become run options. DOS-style words are parsed in order
 * over the defaults, while words starting with "--" are read apart into their own options and
 * never reach that parser. Two tables carry the bulk of the cases, each row parsed from fresh
 * defaults so that no row depends on another. Defaults and drive lookups come from environment
 * variables, which a test sets before it parses. An empty list of words ends the process, so only
 * the death test passes one.
 */
#include "run/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "testlib/bbs_builder.h"

namespace {

// The variable is set before DefaultOptions, which takes the BBS directory from it. Words are
// applied in the order given, so a later one overrides an earlier one. An empty list does not
// return: the parser exits with code 1.
RunOptions Parse(const std::vector<std::string>& args) {
  setenv("KESTRAND", "C:\\DEFAULT", 1);
  RunOptions options = DefaultOptions();
  std::vector<CountedString> words;
  for (const std::string& a : args) words.emplace_back(a);
  ParseCommandLine(words, options);
  return options;
}

// Args needs at least one word, or the parse would end the test program. Holds looks at the
// options after all of Args were applied, and What names the row when it fails.
struct OptionCase {
  std::vector<std::string> Args;
  std::function<bool(const RunOptions&)> Holds;
  const char* What;
};

}  // namespace

TEST(RunOptions, Defaults) {
  setenv("KESTRAND", "C:\\DEFAULT", 1);
  const RunOptions options = DefaultOptions();
  EXPECT_EQ(options.BbsDirectory.Str(), "C:\\DEFAULT");
  EXPECT_EQ(options.FirstArea, 0);
  // 0 to 65535 is the whole 16-bit range, so by default no area is left out. Rows in the table
  // below expect this same pair when a range option is not taken.
  EXPECT_EQ(options.LastArea, 65535);
  EXPECT_TRUE(options.SkipCdRom);
  EXPECT_TRUE(options.DeleteFilesBbs);
  EXPECT_EQ(options.UploaderName.Str(), "ZELK");
  // One check for three switches: it fails as soon as any of them is on by default.
  EXPECT_FALSE(options.SortFiles || options.PackExtended || options.FormatDescriptions);
}

TEST(RunOptions, CommandLineCases) {
  // Range numbers keep their low 16 bits: 70000 - 65536 = 4464, -1 becomes 65535 and -2 becomes
  // 65534. The first dash after the start number separates, so "2--2" reads as 2 and -2. A range
  // word needs six characters: "/#:-10" is taken, "/#:-3" is not. Where a row has two range words,
  // the first one sets values other than the defaults, which shows what the second one changes or
  // leaves alone: after "4-9", "2--" moves the start to 2 and keeps the end at 9.
  const OptionCase cases[] = {
      {{"/e"}, [](auto& o) { return o.PackExtended; }, "lower case"},
      {{"-E"}, [](auto& o) { return o.PackExtended; }, "dash"},
      {{"/EX"}, [](auto& o) { return !o.PackExtended; }, "three letters are no short option"},
      {{"E"}, [](auto& o) { return !o.PackExtended; }, "no switch character"},
      {{"/R"}, [](auto& o) { return !o.SkipCdRom; }, "R clears CD-ROM skipping"},
      {{"/IK"}, [](auto& o) { return !o.DeleteFilesBbs; }, "IK"},
      {{"/csx"}, [](auto& o) { return !o.CheckSizes; }, "named options match exactly"},
      {{"/cs", "/cd", "/co", "/cp", "/cr", "/du", "/id", "/im"},
       [](auto& o) {
         // Eight words, eight switches on. ImportFilesBbs has no word in this row and must stay
         // off, so a named option that switched on a neighbour would show here.
         return o.CheckSizes && o.CheckDates && o.CheckOffline && o.CheckPoints && o.StripColours && o.CapFirstLine &&
                o.ImportDiz && o.ImportMissing && !o.ImportFilesBbs;
       },
       "every named option"},
      {{"/S"}, [](auto& o) { return o.SortFiles && o.SortField == 0 && !o.SortDescending; }, "plain sort"},
      {{"/S:2,-"}, [](auto& o) { return o.SortFiles && o.SortField == 2 && o.SortDescending; }, "date descending"},
      {{"/S:7,-"}, [](auto& o) { return o.SortFiles && o.SortField == 0 && o.SortDescending; }, "bad field"},
      {{"/S:1"}, [](auto& o) { return !o.SortFiles && o.SortField == 0; }, "short sort form ignored"},
      {{"/S:1,+x"}, [](auto& o) { return !o.SortFiles && o.SortField == 0; }, "long sort form ignored"},
      {{"/S:1,-", "/S:0,+"}, [](auto& o) { return o.SortField == 0 && !o.SortDescending; }, "later wins"},
      {{"/U:Joe_Sysop"}, [](auto& o) { return o.UploaderName.Str() == "Joe Sysop"; }, "uploader keeps case"},
      {{"/#:3-7"}, [](auto& o) { return o.FirstArea == 3 && o.LastArea == 7; }, "range"},
      {{"-#:3-7"}, [](auto& o) { return o.FirstArea == 3 && o.LastArea == 7; }, "range with dash"},
      {{"/#:9-2"}, [](auto& o) { return o.FirstArea == 9 && o.LastArea == 2; }, "reversed range kept"},
      {{"/#:5-"}, [](auto& o) { return o.FirstArea == 0 && o.LastArea == 65535; }, "five characters are too short"},
      {{"/#:12-"}, [](auto& o) { return o.FirstArea == 12 && o.LastArea == 65535; }, "open end, two digits"},
      {{"/#:-10"}, [](auto& o) { return o.FirstArea == 0 && o.LastArea == 10; }, "open start"},
      {{"/#:-3"}, [](auto& o) { return o.FirstArea == 0 && o.LastArea == 65535; }, "too short"},
      {{"/#:$A-$14"}, [](auto& o) { return o.FirstArea == 10 && o.LastArea == 20; }, "hexadecimal"},
      {{"/#:x-7"}, [](auto& o) { return o.FirstArea == 0 && o.LastArea == 7; }, "bad start"},
      {{"/#:70000-3"}, [](auto& o) { return o.FirstArea == 4464 && o.LastArea == 3; }, "low 16 bits"},
      {{"/#:4-9", "/#:0--1"},
       [](auto& o) { return o.FirstArea == 0 && o.LastArea == 65535; },
       "an end of -1 is all areas"},
      {{"/#:4-9", "/#:2--2"},
       [](auto& o) { return o.FirstArea == 2 && o.LastArea == 65534; },
       "a negative end keeps its low 16 bits"},
      {{"/#:4-9", "/#:2--"}, [](auto& o) { return o.FirstArea == 2 && o.LastArea == 9; }, "a lone sign is no number"},
      {{"/P:C:\\NOWHERE"}, [](auto& o) { return o.BbsDirectory.Str() == "C:\\NOWHERE\\"; }, "P without CONFIG.KS"},
      {{"/Q", "/", "-", "//", "/ZZZ"}, [](auto& o) { return !o.SortFiles && !o.PackExtended; }, "noise"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the ones after it.
  for (const OptionCase& c : cases) {
    EXPECT_TRUE(c.Holds(Parse(c.Args))) << c.What;
  }
}

// With a CONFIG.KS in place the directory comes out in upper case with one backslash at its end,
// whether or not the word had one.
TEST(RunOptions, DirectoryOptionTakesADirectoryWithConfig) {
  testlib::TestBbs bbs;
  testlib::WriteConfig(bbs);
  // Maps drive C to the test's own directory; it must be set before Parse, which looks for
  // CONFIG.KS there.
  setenv("ZELK_DRIVE_C", bbs.Root.c_str(), 1);
  EXPECT_EQ(Parse({"/P:c:\\bbs"}).BbsDirectory.Str(), "C:\\BBS\\");
  EXPECT_EQ(Parse({"/P:C:\\BBS\\"}).BbsDirectory.Str(), "C:\\BBS\\");
  // The environment is shared by the whole process, so the mapping is taken back for the tests
  // that follow.
  unsetenv("ZELK_DRIVE_C");
}

// The program name is dropped, and one argument may hold several words. Blank, tab and character 1
// all separate, and an empty argument gives no word.
TEST(RunOptions, WordsSplitAtBlanksAndControlCharacters) {
  char a0[] = "zelk", a1[] = "/F /S:1,-", a2[] = "\t/E\x01/R", a3[] = "";
  char* argv[] = {a0, a1, a2, a3};
  std::vector<std::string> words = SplitCommandLine(4, argv);
  EXPECT_EQ(words, (std::vector<std::string>{"/F", "/S:1,-", "/E", "/R"}));
  // An argument that starts with "--" stays whole, so a path may hold a blank. One that starts
  // DOS-style is split, even when a long option follows inside it.
  char b1[] = "--report=/tmp/a b.json", b2[] = "/CS --quiet";
  char* withLong[] = {a0, b1, b2};
  EXPECT_EQ(SplitCommandLine(3, withLong), (std::vector<std::string>{"--report=/tmp/a b.json", "/CS", "--quiet"}));
}

// Long options stand anywhere among the DOS-style ones and never reach
// them; the first "--" word that is none of them is named.
TEST(RunOptions, LongOptionsAnywhereAndUnknownOnesNamed) {
  // DosWords is the number of words left for the DOS-style parser: "/CS --dry-run /S" leaves 2.
  // Option names match in any letter case, but the value of --report keeps its own.
  struct Case {
    std::vector<std::string> Words;
    bool DryRun, Quiet, Help, Version;
    std::string Report, Unknown;
    size_t DosWords;
  } cases[] = {
      {{"/CS", "--dry-run", "/S"}, true, false, false, false, "", "", 2},
      {{"--QUIET", "/E", "--report=/tmp/a b.json"}, false, true, false, false, "/tmp/a b.json", "", 1},
      {{"/F", "--Report=C:\\X", "--version"}, false, false, false, true, "C:\\X", "", 1},
      {{"--help", "/F"}, false, false, true, false, "", "", 1},
      {{"/F", "--dryrun", "--bogus"}, false, false, false, false, "", "--dryrun", 1},
      {{"--report"}, false, false, false, false, "", "--report", 0},
      {{"--report="}, false, false, false, false, "", "--report=", 0},
      {{"--quiet=yes"}, false, false, false, false, "", "--quiet=yes", 0},
      {{"--"}, false, false, false, false, "", "--", 0},
      {{"-CS", "/-X", "-"}, false, false, false, false, "", "", 3},  // DOS-style: ignored as ever
  };
  for (const Case& c : cases) {
    // The trace uses the first word, so each row needs at least one.
    SCOPED_TRACE(c.Words[0]);
    LongOptions o = ReadLongOptions(c.Words);
    EXPECT_EQ(o.DryRun, c.DryRun);
    EXPECT_EQ(o.Quiet, c.Quiet);
    EXPECT_EQ(o.Help, c.Help);
    EXPECT_EQ(o.Version, c.Version);
    EXPECT_EQ(o.ReportFile, c.Report);
    EXPECT_EQ(o.Unknown, c.Unknown);
    EXPECT_EQ(DosWords(c.Words).size(), c.DosWords);
  }
  // One newline in all, and it is the last character: the message is a single complete line.
  for (const char* word : {"--dryrun", "--report", "--archivers=dos"}) {
    std::string message = UnknownOptionMessage(word);
    EXPECT_NE(message.find(word), std::string::npos);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
    EXPECT_EQ(message.back(), '\n');
  }
}

// --archivers= names one of three modes in any letter case; anything else
// is refused as an unknown option, so that a typo never runs the other way.
TEST(RunOptions, ArchiversNamesOneOfThreeModes) {
  const std::pair<std::string, ArchiverMode> taken[] = {
      {"--archivers=auto", ArchiverMode::Auto},
      {"--archivers=builtin", ArchiverMode::BuiltIn},
      {"--ARCHIVERS=Commands", ArchiverMode::Commands},
      {"--archivers=BUILTIN", ArchiverMode::BuiltIn},
  };
  for (const auto& [word, mode] : taken) {
    // The DOS-style word beside it must neither count as unknown nor disturb the mode.
    LongOptions o = ReadLongOptions({"/D", word});
    EXPECT_TRUE(o.Unknown.empty()) << word;
    EXPECT_EQ(o.Archivers, mode) << word;
  }
  EXPECT_EQ(ReadLongOptions({"/D"}).Archivers, ArchiverMode::Auto);
  // A refused word leaves the mode at Auto, and the message shows a form that would be accepted.
  for (const std::string word : {"--archivers", "--archivers=", "--archivers=dos", "--archivers=built-in"}) {
    LongOptions o = ReadLongOptions({word});
    EXPECT_EQ(o.Unknown, word);
    EXPECT_EQ(o.Archivers, ArchiverMode::Auto) << word;
    EXPECT_NE(UnknownOptionMessage(word).find("--archivers=builtin"), std::string::npos) << word;
  }
}

// Help may be asked for by a DOS-style word or a long one, and it wins over --version from either
// side, whatever the order.
TEST(RunOptions, HelpWinsOverVersion) {
  LongOptions both = ReadLongOptions({"--version", "--help"});
  EXPECT_EQ(RequestedInfo({}, both), InfoRequest::Help);
  EXPECT_EQ(RequestedInfo({CountedString("/?")}, ReadLongOptions({"--version"})), InfoRequest::Help);
  EXPECT_EQ(RequestedInfo({CountedString("/F")}, ReadLongOptions({"--version"})), InfoRequest::Version);
  EXPECT_EQ(RequestedInfo({CountedString("-h")}, LongOptions{}), InfoRequest::Help);
  EXPECT_EQ(RequestedInfo({CountedString("/F")}, LongOptions{}), InfoRequest::None);
}

// The empty pattern matches any output, so only the exit code is checked. The exit happens in the
// child process of the death test.
TEST(RunOptionsDeathTest, NoArgumentIsFatal) { EXPECT_EXIT(Parse({}), testing::ExitedWithCode(1), ""); }
