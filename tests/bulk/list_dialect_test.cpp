// How a line of each list dialect reads, and which dialect a whole list
// is taken for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bulk/list_columns.h"
#include "bulk/list_dialect.h"

namespace {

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
      {ListDialect::Indented, "\t550_UTIL.ZIP holds three tools", LineKind::Further, "",
       "550_UTIL.ZIP holds three tools"},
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
    EXPECT_EQ(line.Name, c.Name) << c.Line;
    if (c.Kind != LineKind::NoEntry) {
      EXPECT_EQ(line.Text, c.Text) << c.Line;
    } else {
      EXPECT_FALSE(line.Why.empty()) << c.Line;
    }
  }
}

TEST(ListDialect, WordsOfTheColumns) {
  for (const char* size : {"3000", "3,000", "1.234.567", "3'000", "12K", "12kb", "1.5M", "2GB", "7b"}) {
    EXPECT_TRUE(IsSizeColumn(size)) << size;
  }
  for (const char* notSize : {"1.5", "12.34", "v2", "3,00", "K", "", "2.04g", "1.1b"}) {
    EXPECT_FALSE(IsSizeColumn(notSize)) << notSize;
  }
  for (const char* counter : {"[05]", "[0]", "[12345]"}) EXPECT_TRUE(IsCounterColumn(counter)) << counter;
  for (const char* notCounter : {"[]", "[x]", "[123456]", "05]", "[05"})
    EXPECT_FALSE(IsCounterColumn(notCounter)) << notCounter;
  for (const char* date : {"03-03-95", "3/3/1995", "24.12.95", "1995-12-24"}) EXPECT_TRUE(IsDateColumn(date)) << date;
  for (const char* notDate : {"1995-12", "03-03-995", "123-03-95", "03-03/95", "v1.2.3"}) {
    EXPECT_FALSE(IsDateColumn(notDate)) << notDate;
  }
  for (const char* time : {"10:30", "23:59:58", "10:30pm", "1:05AM"}) EXPECT_TRUE(IsTimeColumn(time)) << time;
  EXPECT_FALSE(IsTimeColumn("10:3"));
}

DialectVotes VotesOf(const std::vector<std::string>& lines) {
  DialectVotes votes;
  for (const std::string& line : lines) CountDialectLine(votes, line);
  return votes;
}

TEST(ListDialect, AutoTakesTheDialectTheWholeListPointsTo) {
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP 3000 01-01-95 a", "B.ZIP b", "C.ZIP 12K c"})), ListDialect::Columns);
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP\ta", "B.ZIP\tb"})), ListDialect::Tabs);
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP a", "   more of a", "B.ZIP b"})), ListDialect::Indented);
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP a", "| more of a", "B.ZIP b"})), ListDialect::Native);
  EXPECT_EQ(ChooseDialect(VotesOf({"\"a b.txt\" a", "c.txt c"})), ListDialect::DescriptIon);
  // Descriptions that start with a year or a version make no columns of a
  // list in the import's own form.
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP 1993 games of the year", "| more", "B.ZIP 2.04g of the packer",
                                   "C.ZIP a tool", "D.ZIP another", "| more"})),
            ListDialect::Native);
  // Bare numbers on (nearly) every entry are a size column all the same.
  EXPECT_EQ(ChooseDialect(VotesOf({"A.ZIP 1993 a", "B.ZIP 123456 b", "C.ZIP 77 c", "D.ZIP d"})), ListDialect::Columns);
  DialectVotes named = VotesOf({"readme a"});
  named.NamedDescriptIon = true;
  EXPECT_EQ(ChooseDialect(named), ListDialect::DescriptIon);
}

struct DateCase {
  std::string Text;
  bool DayFirst;  // as the list's other dates show
  ListDate Date;
};

TEST(ListDialect, DateColumnsGiveTheDayAndTime) {
  const std::vector<DateCase> cases = {
      {"03-04-95 x", false, {1995, 3, 4, 0, 0, 0, true}},
      {"03/04/95 x", true, {1995, 4, 3, 0, 0, 0, true}},
      {"24/12/95 x", false, {1995, 12, 24, 0, 0, 0, true}},  // 24 can only be a day
      {"24.12.1995 x", false, {1995, 12, 24, 0, 0, 0, true}},
      {"1995-12-24 10:30pm x", false, {1995, 12, 24, 22, 30, 0, true}},
      {"12/24/1995 12:05 AM x", false, {1995, 12, 24, 0, 5, 0, true}},
      {"12/24/1995 12:05:58 PM x", false, {1995, 12, 24, 12, 5, 58, true}},
      {"3,000 01-02-03 x", false, {2003, 1, 2, 0, 0, 0, true}},
      {"02-29-96 x", false, {1996, 2, 29, 0, 0, 0, true}},
      {"02-29-95 x", false, {1995, 2, 29, 0, 0, 0, false}},   // no leap year
      {"01-01-1975 x", false, {1975, 1, 1, 0, 0, 0, false}},  // before any DOS date
      {"01-01-95 25:00 x", false, {1995, 1, 1, 25, 0, 0, false}},
  };
  for (const DateCase& c : cases) {
    ColumnsFound found = LeadingColumns(c.Text, c.DayFirst);
    ASSERT_TRUE(found.Date) << c.Text;
    const ListDate& d = found.When;
    EXPECT_EQ(std::vector<int>({d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second}),
              std::vector<int>({c.Date.Year, c.Date.Month, c.Date.Day, c.Date.Hour, c.Date.Minute, c.Date.Second}))
        << c.Text;
    EXPECT_EQ(d.Valid, c.Date.Valid) << c.Text;
    EXPECT_EQ(std::string(c.Text.substr(found.Length)), " x") << c.Text;
  }
}

// What the rest of the list shows changes how a line reads: a bare number
// among dated entries is a word of the description, counters go where the
// list has them, a name without a dot is a file when one is there.
TEST(ListDialect, LinesReadAsTheirListShowsThem) {
  const std::map<std::string, std::string> there = {{"README", "readme"}, {"GO.BAT", "go.bat"}};
  ListForm dated;
  dated.Dialect = ListDialect::Columns;
  dated.ColumnsHaveDate = true;
  dated.FilesThere = &there;
  ListForm counted;
  counted.DropCounters = true;
  counted.FilesThere = &there;
  struct FormCase {
    const ListForm* Form;
    std::string Line;
    LineKind Kind;
    std::string Name, Text;
    std::string Note;  // a piece of the note, "" for none
  };
  const std::vector<FormCase> cases = {
      {&dated, "A.ZIP 1993 the best of the year", LineKind::Entry, "A.ZIP", "1993 the best of the year",
       "\"1993\" kept"},
      {&dated, "A.ZIP 12,345 01-01-95 [05] fine", LineKind::Entry, "A.ZIP", "fine", ""},
      {&dated, "A.ZIP 1993 01-01-95 fine", LineKind::Entry, "A.ZIP", "fine", ""},
      {&dated, "README 1,234 01-01-95 read it", LineKind::Entry, "README.", "read it", "the list's directory holds it"},
      {&dated, "NOTES 1,234 01-01-95 notes", LineKind::Entry, "NOTES.", "notes", "a date column follows it"},
      {&dated, "Files of the month", LineKind::NoEntry, "", "", ""},
      {&counted, "A.ZIP [05] a game", LineKind::Entry, "A.ZIP", "a game", ""},
      {&counted, "A.ZIP [x] a game", LineKind::Entry, "A.ZIP", "[x] a game", ""},
      {&counted, "readme read this", LineKind::Entry, "readme.", "read this", "directory holds it"},
      {&counted, "NOTES read this", LineKind::NoEntry, "", "", ""},
  };
  for (const FormCase& c : cases) {
    ListLine line = ReadListLine(*c.Form, c.Line);
    EXPECT_EQ(line.Kind, c.Kind) << c.Line;
    EXPECT_EQ(line.Name, c.Name) << c.Line;
    EXPECT_EQ(line.Text, c.Text) << c.Line;
    if (c.Note.empty()) {
      EXPECT_EQ(line.Note, "") << c.Line;
    } else {
      EXPECT_NE(line.Note.find(c.Note), std::string::npos) << c.Line << ": " << line.Note;
    }
  }
  // Said how a name without an extension is written, when it can be one.
  EXPECT_NE(ReadListLine(counted, "NOTES read this").Why.find("written NOTES."), std::string::npos);
  EXPECT_EQ(ReadListLine(counted, "Downloadable files").Why.find("written"), std::string::npos);  // no 8.3 name
  ListLine plain = ReadListLine(ListDialect::Native, "A.ZIP [05] a game");
  EXPECT_EQ(plain.Text, "[05] a game");  // the import's own reading keeps them
}

TEST(ListDialect, TheFormFollowsTheWholeList) {
  ListForm counters = FormOf(ListDialect::Native, VotesOf({"A.ZIP [05] a", "B.ZIP [12] b", "C.ZIP c"}));
  EXPECT_TRUE(counters.DropCounters);
  EXPECT_FALSE(FormOf(ListDialect::Native, VotesOf({"A.ZIP [05] a", "B.ZIP b", "C.ZIP c"})).DropCounters);
  ListForm dayFirst = FormOf(ListDialect::Columns, VotesOf({"A.ZIP 1 03/04/95 a", "B.ZIP 2 24/12/95 b"}));
  EXPECT_TRUE(dayFirst.DayFirst);
  EXPECT_TRUE(dayFirst.ColumnsHaveDate);
  EXPECT_FALSE(FormOf(ListDialect::Columns, VotesOf({"A.ZIP 1 03/04/95 a", "B.ZIP 2 12/24/95 b"})).DayFirst);
  EXPECT_FALSE(FormOf(ListDialect::Columns, VotesOf({"A.ZIP 1 a", "B.ZIP 2 b"})).ColumnsHaveDate);
}

}  // namespace
