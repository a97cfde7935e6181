// How a line of each list dialect reads, and which dialect a whole list
// is taken for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/list_columns.h"
#include "files/list_dialect.h"

namespace {

// One row of the table below: Line read as Dialect must give Kind, Name and Text. In NoEntry rows
// Text is not compared, so it stays empty there.
struct LineCase {
  ListDialect Dialect;
  std::string Line;
  LineKind Kind;
  std::string Name;
  std::string Text;
};

TEST(ListDialect, LinesReadAsEachDialectMeansThem) {
  const std::vector<LineCase> cases = {
      // The size and date columns go, in either order, in their many forms.
      {ListDialect::Columns, "GAME.EXE  3000  03-03-95  A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Columns, "GAME.EXE 03/03/1995 3,000 A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Columns, "GAME.EXE 1.234.567 24.12.95 A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Columns, "GAME.EXE 12K 1995-12-24 10:30pm A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Columns, "GAME.EXE 12 KB 12-24-95 10:30 PM A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Columns, "GAME.EXE 3000 Bytes 12-24-95 23:59:58 A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Columns, "GAME.EXE 1.5M A game", LineKind::Entry, "GAME.EXE", "A game"},
      // A version is no size; the description keeps it.
      {ListDialect::Columns, "GAME.EXE 1.5 beta", LineKind::Entry, "GAME.EXE", "1.5 beta"},
      {ListDialect::Columns, "GAME.EXE 3000 03-03-95", LineKind::Entry, "GAME.EXE", ""},
      {ListDialect::Columns, "   second line", LineKind::Further, "", "second line"},
      // A further line is a description line even when its first word has a dot.
      {ListDialect::Indented, "    contains v2.1 and more", LineKind::Further, "", "contains v2.1 and more"},
      {ListDialect::Indented, "\t550_UTIL.ZIP holds three tools", LineKind::Further, "", "550_UTIL.ZIP holds three tools"},
      {ListDialect::Indented, "GAME.EXE A game", LineKind::Entry, "GAME.EXE", "A game"},
      {ListDialect::Tabs, "GAME.EXE\tA game\twith a tab", LineKind::Entry, "GAME.EXE", "A game with a tab"},
      // The import's own reading: indented lines are entries, a tab stays in the word.
      {ListDialect::Native, "   v2.1 of it", LineKind::Entry, "v2.1", "of it"},
      {ListDialect::Native, "GAME.EXE\tA game", LineKind::NoEntry, "GAME.EXE\tA", ""},
      {ListDialect::Native, "  | marked  ", LineKind::Further, "", "marked"},
      {ListDialect::Native, "Files of the month", LineKind::NoEntry, "", ""},
      {ListDialect::DescriptIon, "readme the first file", LineKind::Entry, "readme.", "the first file"},
      {ListDialect::DescriptIon, "\"two words.txt\" a name with a blank", LineKind::NoEntry, "two words.txt", ""},
      {ListDialect::DescriptIon, "\"quoted.txt\" fine", LineKind::Entry, "quoted.txt", "fine"},
      {ListDialect::Columns, "LONGFILENAME.ZIP 3000 A game", LineKind::NoEntry, "LONGFILENAME.ZIP", ""},
      {ListDialect::Tabs, " \t ", LineKind::Empty, "", ""},
  };
  for (const LineCase& c : cases) {
    ListLine line = ReadListLine(c.Dialect, c.Line);
    EXPECT_EQ(line.Kind, c.Kind) << DialectName(c.Dialect) << ": " << c.Line;
    // The name is compared for refused lines too: LONGFILENAME.ZIP is still reported although it
    // makes no entry, while "Files of the month" gives no name.
    EXPECT_EQ(line.Name, c.Name) << c.Line;
    if (c.Kind != LineKind::NoEntry) {
      EXPECT_EQ(line.Text, c.Text) << c.Line;
    } else {
      // A refused line must carry a reason, but its wording is left open.
      EXPECT_FALSE(line.Why.empty()) << c.Line;
    }
  }
}

TEST(ListDialect, WordsOfTheColumns) {
  // Separators must set off groups of three digits, as in 3,000 and 1.234.567; a unit also allows
  // a fraction, as in 1.5M.
  for (const char* size : {"3000", "3,000", "1.234.567", "3'000", "12K", "12kb", "1.5M", "2GB", "7b"}) {
    EXPECT_TRUE(IsSizeColumn(size)) << size;
  }
  // Without a unit 1.5 and 12.34 are no sizes, 3,00 has a short group, and K has a unit but no
  // digits.
  for (const char* notSize : {"1.5", "12.34", "v2", "3,00", "K", ""}) EXPECT_FALSE(IsSizeColumn(notSize)) << notSize;
  for (const char* date : {"03-03-95", "3/3/1995", "24.12.95", "1995-12-24"}) EXPECT_TRUE(IsDateColumn(date)) << date;
  // In order: only two parts, a year of three digits, a first part of three digits, two different
  // separators, and a leading letter.
  for (const char* notDate : {"1995-12", "03-03-995", "123-03-95", "03-03/95", "v1.2.3"}) {
    EXPECT_FALSE(IsDateColumn(notDate)) << notDate;
  }
  for (const char* time : {"10:30", "23:59:58", "10:30pm", "1:05AM"}) EXPECT_TRUE(IsTimeColumn(time)) << time;
  // The hour may have one digit, as in 1:05AM, but the minutes need two.
  EXPECT_FALSE(IsTimeColumn("10:3"));
}

// Adds all the lines to one tally, so that ChooseDialect judges the list as a whole and not line
// by line.
DialectVotes VotesOf(const std::vector<std::string>& lines) {
  DialectVotes votes;
  for (const std::string& line : lines) CountDialectLine(votes, line);
  return votes;
}

TEST(ListDialect, AutoTakesTheDialectTheWholeListPointsTo) {
  // B.ZIP has neither size nor date, yet the list still counts as Columns: not every line has to
  // show them.
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP 3000 01-01-95 a", "B.ZIP b", "C.ZIP 12K c"})), ListDialect::Columns);
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP\ta", "B.ZIP\tb"})), ListDialect::Tabs);
  // One indented line among plain entries is enough here, and in the next case one line that
  // starts with a bar.
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP a", "   more of a", "B.ZIP b"})), ListDialect::Indented);
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP a", "| more of a", "B.ZIP b"})), ListDialect::Native);
  EXPECT_EQ(ChooseDialect(VotesOf({"\"a b.txt\" a", "c.txt c"})), ListDialect::DescriptIon);
  DialectVotes named = VotesOf({"readme a"});
  // Set by hand after the count, since VotesOf is given only lines; with it even a single line
  // without quotes is taken for DescriptIon.
  named.NamedDescriptIon = true;
  EXPECT_EQ(ChooseDialect(named), ListDialect::DescriptIon);
}

}  // namespace
