// The status screen's fields, the percentages and the progress bars, read
// back from the program's screen.
#include "state/status_screen.h"

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/screen_cells.h"
#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/run_options.h"
#include "util/text.h"

using namespace screen_cells;

namespace {

// Code page 437 bytes as the screen cells hold them: FAh is the middle dot of an empty place, FEh
// the small square of an option that is on, DBh the full block of a bar cell.
constexpr uint8_t Dot = 0xFA;
constexpr uint8_t Mark = 0xFE;
constexpr uint8_t Block = 0xDB;

class StatusScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsoleForTests(); }
  RunOptions Options;  // what the screen is drawn with, fresh for each test

  // Sets the flags listed in OptionBoxes and no others, so options without a box keep the value
  // they had.
  void SetAllShownOptions(bool on);
  // The leading :: is needed: inside the class the plain name would find this member, which takes
  // no argument, instead of the function under test.
  void DrawStatusScreen() { ::DrawStatusScreen(Options); }
};

// Column and Row, counted from 1, are those of the mark itself; its brackets stand one column to
// either side. Flag is a pointer to member, applied to a RunOptions object with .* to read or set
// that option.
struct Place {
  int Column, Row;
  bool RunOptions::*Flag;
};

const Place OptionBoxes[] = {
    {23, 10, &RunOptions::PackExtended},       {23, 11, &RunOptions::SortFiles},
    {23, 12, &RunOptions::SkipCdRom},          {23, 13, &RunOptions::ImportFilesBbs},
    {49, 10, &RunOptions::CheckSizes},         {49, 11, &RunOptions::CheckDates},
    {49, 12, &RunOptions::CheckOffline},       {49, 13, &RunOptions::CheckPoints},
    {78, 10, &RunOptions::FormatDescriptions}, {78, 11, &RunOptions::CapFirstLine},
    {78, 12, &RunOptions::StripColours},
};

void StatusScreenTest::SetAllShownOptions(bool on) {
  for (const Place& p : OptionBoxes) Options.*p.Flag = on;
}

// Index at which each new cell of the bar appeared, stepping through 0 to
// count - 1.
std::vector<int> CellIndexes(void (*step)(uint8_t&, int32_t, int32_t), int count) {
  std::vector<int> indexes;
  uint8_t cells = 0;
  for (int i = 0; i < count; ++i) {
    // The step function reports a new cell through its reference argument alone, so the value
    // before the call is kept for comparison. With a count of 10, index 0 adds nothing and the
    // others add one each, which gives 1 to 9.
    uint8_t before = cells;
    step(cells, i, count);
    if (cells != before) indexes.push_back(i);
  }
  return indexes;
}

}  // namespace

TEST_F(StatusScreenTest, DrawsTheImageOverWhateverWasThere) {
  // Text is put on the screen first, so that a cell the drawing failed to cover would show up in
  // the comparison below.
  WriteColourAt(1, 24, "|12leftover text");
  WriteColourAt(70, 3, "|28more");
  // With these options off the boxes must look as they do in the image, so they need no exception
  // in the loop.
  SetAllShownOptions(false);
  Options.LastArea = 7;
  DrawStatusScreen();
  // Every cell is the image's, except the range field "[0-7]" at 19,8.
  const std::vector<uint8_t>& image = StatusScreen().Cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row == 8 && column >= 19 && column <= 23) continue;
      // A cell is two bytes, character then attribute, and rows follow one another: column 19 of
      // row 8 starts at (7 * 80 + 18) * 2 = 1156.
      size_t at = ((row - 1) * 80 + column - 1) * 2;
      ASSERT_EQ(int{ScreenChar(column, row)}, int{image[at]}) << column << "," << row;
      ASSERT_EQ(int{ScreenAttr(column, row)}, int{image[at + 1]}) << column << "," << row;
    }
  }
  // FirstArea is not set here, so the 0 in the range comes from the default of RunOptions.
  EXPECT_EQ(ScreenText(19, 8, 5), "[0-7]");
}

TEST_F(StatusScreenTest, AreaRangeField) {
  struct Case {
    uint16_t First, Last;
    std::string Text;
  } cases[] = {{0, 0, "[0-0]"}, {3, 40, "[3-40]"}, {12, 65535, "[12-65535]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ResetConsoleForTests();
    Options.FirstArea = c.First;
    Options.LastArea = c.Last;
    DrawStatusScreen();
    // One column more than the text is read, and it must be blank: "[12-65535]" fills columns 19
    // to 28, so column 29 is checked too.
    EXPECT_EQ(ScreenText(19, 8, static_cast<int>(c.Text.size()) + 1), c.Text + " ");
  }
  // Brackets dark grey, numbers white, the dash light grey.
  const uint8_t attrs[] = {0x08, 0x0F, 0x0F, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x08};
  // This reads what the last case left on the screen, "[12-65535]", whose ten characters match the
  // ten attributes; another case put last would need another list.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(int{ScreenAttr(19 + i, 8)}, int{attrs[i]}) << i;
}

TEST_F(StatusScreenTest, OptionMarksAllOnAndNone) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "all on" : "none");
    ResetConsoleForTests();
    SetAllShownOptions(on);
    DrawStatusScreen();
    for (const Place& p : OptionBoxes) {
      EXPECT_EQ(int{ScreenChar(p.Column, p.Row)}, on ? Mark : Dot) << p.Column << "," << p.Row;
      EXPECT_EQ(int{ScreenAttr(p.Column, p.Row)}, on ? 0x0F : 0x08) << p.Column << "," << p.Row;
      // The brackets are checked as well, since a mark written one column off would overwrite one
      // of them.
      EXPECT_EQ(ScreenChar(p.Column - 1, p.Row), '[');
      EXPECT_EQ(ScreenChar(p.Column + 1, p.Row), ']');
    }
  }
}

TEST_F(StatusScreenTest, EachOptionMarksOnlyItsOwnBox) {
  for (const Place& p : OptionBoxes) {
    SCOPED_TRACE(std::to_string(p.Column) + "," + std::to_string(p.Row));
    ResetConsoleForTests();
    SetAllShownOptions(false);
    Options.*p.Flag = true;
    DrawStatusScreen();
    for (const Place& q : OptionBoxes) {
      // Both loops go over the same array by reference, so equal addresses mean the same box. A
      // flag wired to a neighbour's box fails twice, once at each of the two boxes.
      EXPECT_EQ(int{ScreenChar(q.Column, q.Row)}, &q == &p ? Mark : Dot) << "box " << q.Column << "," << q.Row;
    }
  }
}

TEST_F(StatusScreenTest, OptionsWithoutABoxLeaveTheScreenAlone) {
  SetAllShownOptions(false);
  DrawStatusScreen();
  // The cells are copied because the reset and second drawing below change the console's own.
  std::vector<uint8_t> plain(ScreenCells(), ScreenCells() + ScreenCellBytes);
  ResetConsoleForTests();
  Options.ReimportDiz = true;
  Options.ImportDiz = true;
  Options.ImportMissing = true;
  Options.DeleteFilesBbs = false;
  Options.SortDescending = true;
  Options.SortField = 2;
  DrawStatusScreen();
  EXPECT_EQ(std::vector<uint8_t>(ScreenCells(), ScreenCells() + ScreenCellBytes), plain);
}

// The expected value is (Index + 1) * 100 / Count rounded to the nearest whole, halves upwards: 0
// of 8 is 12.5 and gives 13, 2 of 16 is 18.75 and gives 19, 0 of 400 is 0.25 and gives 0.
TEST(Percentage, Table) {
  struct Case {
    int32_t Index, Count;
    int Expected;
  } cases[] = {
      {0, 3, 33},
      {1, 3, 67},
      {2, 3, 100},
      {0, 8, 13},
      {1, 8, 25},
      {2, 8, 38},
      {3, 8, 50},
      {4, 8, 63},
      {5, 8, 75},
      {6, 8, 88},
      {7, 8, 100},
      {0, 1, 100},
      {0, 16, 6},
      {2, 16, 19},
      {0, 400, 0},
      {9, 1000, 1},
      {99, 100, 100},
      // Kept to 8 bits, as the value is stored: 300 shows as 44.
      {299, 100, 44},
      // An empty count is never asked about; it answers 0 instead of dividing.
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(int{Percentage(c.Index, c.Count)}, c.Expected) << c.Index << " of " << c.Count;
  }
}

TEST_F(StatusScreenTest, PercentageFieldsAreRightAlignedInWhite) {
  DrawStatusScreen();
  struct Case {
    // The function to call is part of the case, so one loop covers both rows; Row must be the row
    // that function writes to.
    void (*Write)(int32_t, int32_t);
    int Row;
    int32_t Index, Count;
    std::string Shown;
  } cases[] = {
      {WriteTotalPercentage, 21, 0, 8, " 13"},
      {WriteTotalPercentage, 21, 7, 8, "100"},
      {WriteCurrentPercentage, 22, 0, 20, "  5"},
      {WriteCurrentPercentage, 22, 2, 3, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    c.Write(c.Index, c.Count);
    // The bracket is at column 65, the three digits at 66 to 68, then the percent sign and the
    // closing bracket at 70.
    EXPECT_EQ(ScreenText(65, c.Row, 6), "[" + c.Shown + "%]");
    for (int column = 66; column <= 68; ++column) {
      // Padding blanks are passed over: their colour is not part of what this test demands.
      if (ScreenChar(column, c.Row) != ' ') {
        EXPECT_EQ(int{ScreenAttr(column, c.Row)}, 0x0F);
      }
    }
  }
  // The other row keeps its dots.
  ResetConsoleForTests();
  // The loop has written to both rows, so a fresh screen is needed before row 22 can show that a
  // write to row 21 leaves it alone.
  DrawStatusScreen();
  WriteTotalPercentage(0, 3);
  EXPECT_EQ(ScreenText(65, 22, 6), "[\xFA\xFA\xFA%]");
}

// The record fields as the general colour writes make them, every field
// every time.
void ShowRecordFieldsInFull(int32_t index, int32_t count, const std::string& name) {
  // The name is written last, so the cursor and attribute left behind are those its own colour
  // codes and control characters lead to. The order of these writes is therefore part of the
  // expected result. The record number shown is index + 1.
  WriteColourAt(66, 22, "|15" + PadLeft(IntToText(Percentage(index, count)), ' ', 3));
  WriteColourAt(11, 19, "|15" + PadLeft(IntToText(index + 1), ' ', 5));
  WriteColourAt(17, 19, "|15" + PadRight(IntToText(count), ' ', 5));
  WriteColourAt(37, 19, "|15" + PadRight(CountedString(name), ' ', 12));
}

// A pass over an area's records leaves, after each record, the screen, the
// cursor and the attribute as writing every field in full would: also when
// a name holds colour codes or moves the cursor (scrolling the screen), and
// when something else was written between two records.
TEST_F(StatusScreenTest, RecordFieldsShowWhatWritingThemInFullShows) {
  struct Step {
    // Stands for something else writing between two records. It runs in both passes at the same
    // step, so it cannot itself cause a difference.
    void (*Before)();
    int32_t Index, Count;
    std::string Name;
  } steps[] = {
      {nullptr, 0, 200, "FIRST.ZIP"},
      {nullptr, 1, 200, "SECOND.ZIP"},  // the percentage changes, the count not
      {nullptr, 2, 200, "THIRD.ZIP"},   // neither changes
      {nullptr, 3, 200, "A|20B.ZIP"},   // a background for what follows
      {nullptr, 4, 200, "C.ZIP"},
      {nullptr, 5, 200, "D|07.ZIP"},
      {nullptr, 6, 200, "E.ZIP"},
      {nullptr, 7, 200, "\n\n\n\n\n\n\n\nF"},  // scrolls the screen
      {nullptr, 8, 200, "G.ZIP"},
      {nullptr, 9, 200, "\rH"},
      {nullptr, 10, 200, "I.ZIP"},
      {nullptr, 11, 201, "J.ZIP"},  // another program appended a record
      {[] { SetTextAttribute(0x1E); }, 12, 201, "K.ZIP"},
      {[] { ShowActivity("|14Importing\n\n\n\n\n\n\n\n\n\n"); }, 13, 201, "L.ZIP"},
      {[] { WriteColourAt(1, 22, std::string(80, 'x')); }, 14, 201, "M.ZIP"},
      {nullptr, 15, 201, "N.ZIP"},
      {nullptr, 123455, 1234567, "LONGERNAME.ZIP"},  // numbers cut to their fields
      {nullptr, 123456, 1234567, "O.ZIP"},
  };
  // There is one console, so the two ways of writing cannot run side by side: the first pass
  // records the state after each step, and the second is held against it.
  std::vector<std::vector<uint8_t>> expected;
  std::vector<int> expectedAttribute;
  DrawStatusScreen();
  for (const Step& step : steps) {
    if (step.Before != nullptr) step.Before();
    ShowRecordFieldsInFull(step.Index, step.Count, step.Name);
    expected.push_back(ScreenDump());
    expectedAttribute.push_back(TextAttribute());
  }
  ResetConsoleForTests();
  // The second pass must start from the same state as the first, a reset console with the screen
  // just drawn.
  DrawStatusScreen();
  // One object serves the whole pass, so that what it carries from one record to the next is put
  // to the test; a new one for each record would hide a stale field.
  ShownRecordFields shown;
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& step = steps[k];
    SCOPED_TRACE("record " + std::to_string(step.Index));
    if (step.Before != nullptr) step.Before();
    ShowRecordFields(shown, step.Index, step.Count, step.Name);
    EXPECT_EQ(ScreenDump(), expected[k]);
    EXPECT_EQ(int{TextAttribute()}, expectedAttribute[k]);
  }
}

TEST_F(StatusScreenTest, BarStepRule) {
  std::vector<int> hundred;
  // Cell k appears at the first index i with 51 * i >= count * k. Adding 50 before the division by
  // 51 rounds up: k = 1 gives 150 / 51 = 2, and k = 26 gives 2650 / 51 = 51.
  for (int k = 1; k <= 50; ++k) hundred.push_back((100 * k + 50) / 51);  // ceil(100k/51)
  std::vector<int> oneToFifty;
  for (int i = 1; i <= 50; ++i) oneToFifty.push_back(i);
  struct Case {
    int Count;
    std::vector<int> Indexes;
  } cases[] = {
      {100, hundred}, {51, oneToFifty}, {10, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1, {}},        {2, {1}},         {102, {}},  // filled below: every second index, 2 to 100
  };
  // Index 5 is the entry for a count of 102, where cell k is due at 2k; the entry must keep that
  // place in the table.
  for (int i = 2; i <= 100; i += 2) cases[5].Indexes.push_back(i);
  // These hold the formula above against fixed numbers, so that an error in the expectation itself
  // stops the test here.
  ASSERT_EQ(hundred.front(), 2);
  ASSERT_EQ(hundred[24], 50);
  ASSERT_EQ(hundred[25], 51);
  ASSERT_EQ(hundred.back(), 99);

  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.Count));
    ResetConsoleForTests();
    DrawStatusScreen();
    // Besides comparing the indexes, these two calls step both bars through to the end, and the
    // cell checks below read the result.
    EXPECT_EQ(CellIndexes(StepTotalBar, c.Count), c.Indexes);
    EXPECT_EQ(CellIndexes(StepCurrentBar, c.Count), c.Indexes);
    int cells = static_cast<int>(c.Indexes.size());
    for (int row : {21, 22}) {
      // The bar has 50 places, columns 11 to 60. A count of 10 gives 9 cells, so columns 11 to 19
      // are blocks and 20 to 60 remain dots.
      for (int column = 11; column <= 60; ++column) {
        bool drawn = column < 11 + cells;
        EXPECT_EQ(int{ScreenChar(column, row)}, drawn ? Block : Dot) << column << "," << row;
        EXPECT_EQ(int{ScreenAttr(column, row)}, drawn ? 0x0F : 0x08) << column << "," << row;
      }
      EXPECT_EQ(ScreenChar(61, row), ']');
    }
  }
}

TEST_F(StatusScreenTest, BarAddsAtMostOneCellPerCall) {
  DrawStatusScreen();
  uint8_t cells = 0;
  // Index 99 of 100 is far enough for 50 cells, yet each call may add just one, so two calls end
  // at 2, in columns 11 and 12.
  StepTotalBar(cells, 99, 100);
  StepTotalBar(cells, 99, 100);
  EXPECT_EQ(cells, 2);
  EXPECT_EQ(int{ScreenChar(12, 21)}, Block);
  EXPECT_EQ(int{ScreenChar(13, 21)}, Dot);
  // A bar that has all its cells takes no more, whatever the index.
  cells = 51;
  // With 51 cells counted, a further one would land in column 11 + 51 = 62, beyond the closing
  // bracket at 61; that is the column checked below.
  StepTotalBar(cells, 1000, 100);
  EXPECT_EQ(cells, 51);
  EXPECT_EQ(ScreenChar(62, 21), ' ');
}

TEST_F(StatusScreenTest, ActivityLineIsClearedBeforeEachMessage) {
  DrawStatusScreen();
  // The long message comes first, so that any part of it left standing would show behind the short
  // one.
  ShowActivity("|14Importing a rather long description line for FILE.ZIP ......");
  ShowActivity("|11Short");
  EXPECT_EQ(ScreenText(14, 15, 5), "Short");
  EXPECT_EQ(int{ScreenAttr(14, 15)}, 0x0B);
  // The message area is columns 14 to 76; "Short" takes five of its 63, which leaves 58 blanks.
  EXPECT_EQ(ScreenText(19, 15, 58), std::string(58, ' '));
  // The mask keeps the foreground colour alone, so the background is not checked.
  for (int column = 19; column <= 76; ++column) EXPECT_EQ(ScreenAttr(column, 15) & 0x0F, 0x0F);
  // The label in front is not touched.
  EXPECT_EQ(ScreenText(2, 15, 11), "Processing:");
  ClearActivityLine();
  EXPECT_EQ(ScreenText(14, 15, 63), std::string(63, ' '));
}

TEST_F(StatusScreenTest, ActivityClearStopsAtColumn76) {
  // Filling the whole row shows both limits of the clearing: 13 characters stay on the left and 4
  // on the right, 13 + 63 + 4 = 80.
  WriteColourAt(1, 15, std::string(80, 'x'));
  ClearActivityLine();
  EXPECT_EQ(ScreenText(1, 15, 80), std::string(13, 'x') + std::string(63, ' ') + "xxxx");
}
