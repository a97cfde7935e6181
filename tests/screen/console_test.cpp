/*
 * Tests the text console by writing through its functions and reading back the cells, the cursor
 * and the attribute. These are state shared by the whole process, so the fixture resets them
 * around each of its tests. Cases that need a real terminal, or that end the program on
 * Ctrl-Break, run in a child process instead and are judged by the bytes it put out. Columns and
 * rows count from 1, and a cell is a character byte followed by its attribute byte.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runerror/runtime_error.h"
#include "screen/terminal_view.h"
#include "testlib/ansi_replay.h"
#include "testlib/run_child.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsoleForTests(); }
  // The save buffer outlives a console write, so it is released here as well; otherwise a later
  // test could find the buffer reserved by an earlier one.
  void TearDown() override {
    ReleaseScreenSave();
    ResetConsoleForTests();
  }

  // A row takes 80 * 2 = 160 bytes, so column 3 of row 2 is at 160 + 4 = 164. Nothing checks the
  // range: callers must stay within 1 to 80 and 1 to 25.
  static const uint8_t* Cell(int column, int row) { return ScreenCells() + (row - 1) * 160 + (column - 1) * 2; }
  static uint8_t CharAt(int column, int row) { return Cell(column, row)[0]; }
  static uint8_t AttrAt(int column, int row) { return Cell(column, row)[1]; }
  // The 80 characters of a row.
  static std::string RowText(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(CharAt(column, row));
    return text;
  }
  // The text may be at most 80 characters long, since the number of blanks is an unsigned
  // subtraction.
  static std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
  // Returns a copy, so a test can keep the cells from before a write and compare them afterwards.
  static std::vector<uint8_t> CellsCopy() { return {ScreenCells(), ScreenCells() + 4000}; }
};

TEST_F(ConsoleTest, StartsBlankInLightGreyWithTheCursorHome) {
  // Disturbs the colour, the cells and the cursor first, so that the reset has something to undo;
  // SetUp has already left a fresh console.
  WriteColour("|30junk");
  GotoXY(40, 20);
  ResetConsoleForTests();
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(ScreenCells()[i * 2], 0x20) << "cell " << i;
    ASSERT_EQ(ScreenCells()[i * 2 + 1], 0x07) << "cell " << i;
  }
}

struct ColourCase {
  const char* Name;
  uint8_t StartAttribute;
  const char* Text;
  const char* Shown;  // what lands on row 1 from column 1
  uint8_t EndAttribute;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.Name; }

class WriteColourCodes : public ConsoleTest, public ::testing::WithParamInterface<ColourCase> {};

// The cursor must advance by the length of Shown, not of Text, which proves that a recognised code
// takes up no cell. This holds because the shown texts are all far shorter than a row.
TEST_P(WriteColourCodes, ShowsTextAndSetsAttribute) {
  const ColourCase& c = GetParam();
  SetTextAttribute(c.StartAttribute);
  WriteColour(c.Text);
  EXPECT_EQ(RowText(1), Padded(c.Shown));
  EXPECT_EQ(TextAttribute(), c.EndAttribute);
  EXPECT_EQ(WhereX(), 1 + static_cast<int>(std::strlen(c.Shown)));
  EXPECT_EQ(WhereY(), 1);
}

// Codes 1 to 15 replace the low four bits of the attribute, and 16 to 31 put the code minus 16 in
// the high four. From 0x07, |20 gives 0x47 and |14 then gives 0x4E; |16 turns 0xCE into 0x0E. A
// number from 32 up, such as |45, vanishes without changing the colour, while |00, |7x and |-5 are
// no codes and are shown as text. In ||15A the first pipe is shown and the second starts the code.
INSTANTIATE_TEST_SUITE_P(Cases, WriteColourCodes,
                         ::testing::Values(ColourCase{"WhiteForeground", 0x07, "|15Done", "Done", 0x0F},
                                           ColourCase{"ShortCodeAtEnd", 0x07, "|1", "", 0x01},
                                           ColourCase{"MagentaAtEnd", 0x17, "ab|5", "ab", 0x15},
                                           ColourCase{"ZeroIsNoCode", 0x07, "|00X", "|00X", 0x07},
                                           ColourCase{"ThirtyTwoAndAboveSwallowed", 0x1E, "|45X", "X", 0x1E},
                                           ColourCase{"NotANumber", 0x07, "|7x", "|7x", 0x07},
                                           ColourCase{"NegativeIsNoCode", 0x07, "|-5", "|-5", 0x07},
                                           ColourCase{"BackgroundThenForeground", 0x07, "|20|14Hi", "Hi", 0x4E},
                                           ColourCase{"BlinkingBackground", 0x07, "|28", "", 0xC7},
                                           ColourCase{"HighestBackground", 0x02, "|31", "", 0xF2},
                                           ColourCase{"LightGreyKeepsBackground", 0x1E, "|07", "", 0x17},
                                           ColourCase{"BlackBackgroundKeepsForeground", 0xCE, "|16", "", 0x0E},
                                           ColourCase{"LonePipeAtEnd", 0x07, "a|", "a|", 0x07},
                                           ColourCase{"PipeBeforeCode", 0x07, "||15A", "|A", 0x0F},
                                           ColourCase{"Empty", 0x07, "", "", 0x07}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.Name; });

TEST_F(ConsoleTest, EachCharacterTakesTheAttributeInForceWhenWritten) {
  WriteColour("|04R|02G|20B");
  EXPECT_EQ(RowText(1), Padded("RGB"));
  EXPECT_EQ(AttrAt(1, 1), 0x04);
  EXPECT_EQ(AttrAt(2, 1), 0x02);
  EXPECT_EQ(AttrAt(3, 1), 0x42);
  EXPECT_EQ(AttrAt(4, 1), 0x07);  // untouched cell
}

TEST_F(ConsoleTest, EmptyTextLeavesCursorAndScreen) {
  GotoXY(12, 7);
  std::vector<uint8_t> before = CellsCopy();
  WriteColour("");
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(CellsCopy(), before);
}

struct ControlCase {
  const char* Name;
  int StartColumn;
  uint8_t Char;
  int Column, Row;  // cursor afterwards, starting on row 5
  bool Stored;      // the character lands in the cell
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.Name; }

class WriteCharControls : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(WriteCharControls, MovesTheCursor) {
  const ControlCase& c = GetParam();
  GotoXY(c.StartColumn, 5);
  WriteChar(c.Char);
  EXPECT_EQ(WhereX(), c.Column);
  EXPECT_EQ(WhereY(), c.Row);
  // Row 5 must be blank except for a stored character at the starting column. The comparison
  // covers all 80 bytes, so even a stored zero byte counts.
  std::string expected = Padded("");
  if (c.Stored) expected[c.StartColumn - 1] = static_cast<char>(c.Char);
  EXPECT_EQ(RowText(5), expected);
  EXPECT_EQ(RowText(6), Padded(""));
}

// Carriage return changes only the column and line feed only the row, so starting a new line takes
// both. Backspace stops at column 1 instead of going back to the row above. Tab and zero have no
// control meaning here and fill one cell like a letter.
INSTANTIATE_TEST_SUITE_P(Cases, WriteCharControls,
                         ::testing::Values(ControlCase{"CarriageReturn", 10, '\r', 1, 5, false},
                                           ControlCase{"LineFeedKeepsColumn", 10, '\n', 10, 6, false},
                                           ControlCase{"Backspace", 10, '\b', 9, 5, false},
                                           ControlCase{"BackspaceAtColumnOne", 1, '\b', 1, 5, false},
                                           ControlCase{"BellShowsNothing", 10, 7, 10, 5, false},
                                           ControlCase{"Letter", 10, 'A', 11, 5, true},
                                           ControlCase{"TabIsAGlyph", 10, 9, 11, 5, true},
                                           ControlCase{"ZeroIsStored", 10, 0, 11, 5, true}),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.Name; });

TEST_F(ConsoleTest, WrapsAfterColumnEighty) {
  GotoXY(79, 3);
  WriteColour("ABC");
  EXPECT_EQ(CharAt(79, 3), 'A');
  EXPECT_EQ(CharAt(80, 3), 'B');
  EXPECT_EQ(CharAt(1, 4), 'C');
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 4);
}

// The wrap happens as soon as column 80 is filled, not when the next character arrives. A line
// break written after a full row therefore leaves an empty row.
TEST_F(ConsoleTest, AFullRowMovesTheCursorToTheNextRow) {
  WriteColour(std::string(80, '='));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(RowText(2), Padded(""));
}

TEST_F(ConsoleTest, LineFeedOnLastRowScrollsUpWithABlankRowInCurrentAttribute) {
  for (int row = 1; row <= 25; ++row) {
    GotoXY(1, row);
    // Adding 100 gives labels of equal length, R101 to R125, so no label is the beginning of
    // another and a shift by one row shows up in each row that is checked.
    WriteColour("|07R" + std::to_string(100 + row));
  }
  // Differs from the 0x07 of the labels, which shows that the row scrolled in takes the current
  // attribute while the rows moved up keep theirs.
  SetTextAttribute(0x1E);
  GotoXY(5, 25);
  WriteChar('\n');
  EXPECT_EQ(RowText(1), Padded("R102"));
  EXPECT_EQ(RowText(24), Padded("R125"));
  EXPECT_EQ(RowText(25), Padded(""));
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(AttrAt(column, 25), 0x1E);
  EXPECT_EQ(AttrAt(1, 24), 0x07);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 25);
}

// Filling cell 80,25 moves the cursor past the last row, and that scrolls the screen at once. The
// Z therefore ends up on row 24.
TEST_F(ConsoleTest, WritingTheLastCellScrolls) {
  GotoXY(1, 1);
  WriteColour("top");
  GotoXY(80, 25);
  WriteColour("Z");
  EXPECT_EQ(CharAt(80, 24), 'Z');
  EXPECT_EQ(RowText(1), Padded(""));  // "top" scrolled away
  EXPECT_EQ(RowText(25), Padded(""));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

// A position is taken whole or not at all: 0,5 has a valid row, yet the row stays at 3 as well.
// Going back to 7,3 in each round keeps one position from hiding the effect of the next.
TEST_F(ConsoleTest, GotoOutsideTheScreenLeavesTheCursor) {
  struct Position {
    int Column, Row;
  };
  for (Position p :
       {Position{0, 5}, Position{81, 5}, Position{5, 0}, Position{5, 26}, Position{-1, -1}, Position{300, 300}}) {
    GotoXY(7, 3);
    GotoXY(p.Column, p.Row);
    EXPECT_EQ(WhereX(), 7) << p.Column << "," << p.Row;
    EXPECT_EQ(WhereY(), 3) << p.Column << "," << p.Row;
  }
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 25);
}

// Row 30 does not exist, so the move is dropped but the text is still written, from 4,2 where the
// cursor stood.
TEST_F(ConsoleTest, WriteColourAtBeyondTheScreenWritesAtTheCursor) {
  GotoXY(4, 2);
  WriteColourAt(10, 30, "Hi");
  EXPECT_EQ(RowText(2), Padded("   Hi"));
  WriteColourAt(70, 12, "|14Yo");
  EXPECT_EQ(CharAt(70, 12), 'Y');
  EXPECT_EQ(AttrAt(71, 12), 0x0E);
  EXPECT_EQ(WhereX(), 72);
}

// WriteInColourAt stores most texts without parsing them; whatever the
// text and the place, the screen, the cursor and the attribute must end as
// the general colour write leaves them.
TEST_F(ConsoleTest, WriteInColourAtEndsAsTheColourWriteOfCodeAndText) {
  // Nine characters from column 71 fill 71 to 79 and leave the cursor on 80; from column 75 they
  // fill 75 to 80 and then 1 to 3 of the next row. Text is a std::string built with an explicit
  // length where it holds a zero byte, which would otherwise end it.
  struct Case {
    const char* Name;
    int Column, Row;  // where the text goes; outside the screen: at the cursor, 9,4
    uint8_t Code;
    std::string Text;
  } cases[] = {
      {"Plain", 11, 19, 15, "FILE17  .ZIP"},
      {"Empty", 11, 19, 15, ""},
      {"ColourCodeInside", 37, 19, 15, "A|04B|20C"},
      {"DoublePipe", 37, 19, 15, "||15A"},
      {"LonePipeAtEnd", 37, 19, 15, "AB|"},
      {"PipeWithoutCode", 37, 19, 15, "A|7x|00"},
      {"CarriageReturn", 37, 19, 15, "AB\rC"},
      {"LineFeed", 37, 19, 15, "AB\nC"},
      {"Backspace", 37, 19, 15, "AB\bC"},
      {"Bell", 37, 19, 15, "AB\aC"},
      {"OtherControlsAndHighCharacters", 37, 19, 15, std::string("\x00\x01\t\x1b\xdb\xff", 6)},
      {"EndsBeforeTheLastColumn", 70, 5, 15, "123456789"},
      {"EndsInTheLastColumn", 71, 5, 15, "123456789"},
      {"WrapsToTheNextRow", 75, 5, 15, "123456789"},
      {"LastCellScrolls", 80, 25, 15, "Z"},
      {"OutsideTheScreen", 81, 5, 15, "Hi"},
      {"ForegroundKeepsBackground", 11, 19, 14, "Yo"},
      {"BackgroundCode", 11, 19, 20, "Yo"},
      {"CutAsACountedString", 1, 1, 15, std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> results[2];
    uint8_t attributes[2];
    // Way 0 writes the colour code and the text through the general WriteColourAt, and way 1 makes
    // the single WriteInColourAt call. Both start from the same prepared screen, so a difference
    // in the end can come only from the call.
    for (int way = 0; way < 2; ++way) {
      ResetConsoleForTests();
      // Gives each row its own text in a colour unlike 0x1E, so that a scroll, a wrong row or a
      // cell overwritten by mistake changes the dump.
      for (int row = 1; row <= 25; ++row) WriteColourAt(1, static_cast<uint8_t>(row), "|30row" + std::to_string(row));
      SetTextAttribute(0x1E);
      GotoXY(9, 4);
      uint8_t column = static_cast<uint8_t>(c.Column), row = static_cast<uint8_t>(c.Row);
      if (way == 0) {
        // Builds the code with two digits, so 15 becomes "|15". A code above 99 would not fit this
        // form.
        std::string code = {'|', static_cast<char>('0' + c.Code / 10), static_cast<char>('0' + c.Code % 10)};
        WriteColourAt(column, row, CountedString(code) + CountedString(c.Text));
      } else {
        WriteInColourAt(column, row, c.Code, c.Text);
      }
      // The dump holds the cells and the cursor but not the current attribute, which is why that
      // is kept separately.
      results[way] = ScreenDump();
      attributes[way] = TextAttribute();
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(int{attributes[1]}, int{attributes[0]});
  }
}

TEST_F(ConsoleTest, ClearScreenBlanksInCurrentAttributeAndHomesTheCursor) {
  WriteColourAt(30, 10, "|12something");
  SetTextAttribute(0x1F);
  ClearScreen();
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(ScreenCells()[i * 2], 0x20) << "cell " << i;
    ASSERT_EQ(ScreenCells()[i * 2 + 1], 0x1F) << "cell " << i;
  }
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(TextAttribute(), 0x1F);
}

// The image has 21 rows, 21 * 160 = 3360 bytes, so the remaining 4 rows, 640 bytes, must stay as
// they were. The cursor and the attribute are set beforehand to show that drawing an image changes
// neither.
TEST_F(ConsoleTest, ShortImageCoversItsRowsAndLeavesTheRest) {
  for (int row = 22; row <= 25; ++row) WriteColourAt(1, row, "|30below" + std::to_string(row));
  std::vector<uint8_t> before = CellsCopy();
  ScreenImage image;
  for (int i = 0; i < 80 * 21; ++i) {
    image.Cells.push_back(static_cast<uint8_t>('A' + i % 26));
    image.Cells.push_back(static_cast<uint8_t>(i % 256));
  }
  GotoXY(33, 23);
  SetTextAttribute(0x2A);
  ShowScreenImage(image);
  EXPECT_EQ(0, std::memcmp(ScreenCells(), image.Cells.data(), 3360));
  EXPECT_EQ(0, std::memcmp(ScreenCells() + 3360, before.data() + 3360, 640));
  EXPECT_EQ(WhereX(), 33);
  EXPECT_EQ(WhereY(), 23);
  EXPECT_EQ(TextAttribute(), 0x2A);
}

TEST_F(ConsoleTest, FullImageCoversTheWholeScreen) {
  ScreenImage image;
  // Even bytes are characters here and include values such as 8 and 10, which WriteChar would act
  // on. An image must be copied into the cells as it is.
  for (int i = 0; i < 4000; ++i) image.Cells.push_back(static_cast<uint8_t>(i * 7));
  ShowScreenImage(image);
  EXPECT_EQ(CellsCopy(), image.Cells);
}

TEST_F(ConsoleTest, SaveAndRestoreMoveTheCellsOnly) {
  ASSERT_TRUE(ReserveScreenSave());
  uint8_t* buffer = ScreenSaveArea();
  // Marks the two bytes behind the 4000 of the cells. They must still hold these values at the
  // end, since saving and restoring leave the cursor out.
  buffer[4000] = 0xAA;
  buffer[4001] = 0xBB;
  WriteColourAt(5, 5, "|17|15Before");
  SaveScreen();
  std::vector<uint8_t> saved = CellsCopy();
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4000), saved);

  ClearScreen();
  WriteColourAt(9, 20, "After");
  RestoreScreen();
  EXPECT_EQ(CellsCopy(), saved);
  EXPECT_EQ(WhereX(), 14);  // restoring does not move the cursor
  EXPECT_EQ(WhereY(), 20);
  EXPECT_EQ(buffer[4000], 0xAA);
  EXPECT_EQ(buffer[4001], 0xBB);
}

TEST_F(ConsoleTest, SaveAndRestoreWithoutABufferDoNothing) {
  ReleaseScreenSave();
  EXPECT_EQ(ScreenSaveArea(), nullptr);
  WriteColour("kept");
  std::vector<uint8_t> before = CellsCopy();
  SaveScreen();
  RestoreScreen();
  EXPECT_EQ(CellsCopy(), before);
}

TEST_F(ConsoleTest, DumpHoldsCellsThenCursor) {
  WriteColourAt(10, 4, "|14Hi");
  std::vector<uint8_t> dump = ScreenDump();
  ASSERT_EQ(dump.size(), 4002u);
  EXPECT_EQ(std::vector<uint8_t>(dump.begin(), dump.begin() + 4000), CellsCopy());
  EXPECT_EQ(dump[(3 * 80 + 9) * 2], 'H');
  EXPECT_EQ(dump[(3 * 80 + 9) * 2 + 1], 0x0E);
  EXPECT_EQ(dump[4000], 12);
  EXPECT_EQ(dump[4001], 4);
}

// The view on a terminal: the whole run goes through a pseudo-terminal.
TEST(ConsoleTerminalView, DrawsInBatchesWithTheCursorHiddenAndGivesItBack) {
  ChildResult child = RunInChild(
      [] {
        InitConsole();
        SetCursorHidden(true);
        WriteColourAt(1, 1, "|14Hello");
        // Writes the same row a thousand times in quick succession. Only the last text, "Count
        // 999", has to reach the terminal, which lets the view skip the states between.
        for (int i = 0; i < 1000; ++i) WriteColourAt(1, 2, "|07Count " + std::to_string(i));
        GotoXY(5, 3);
        EndProgram(0);
      },
      ChildStdout::Terminal, false);
  ASSERT_EQ(child.ExitCode, 0);
  const std::string& out = child.Output;
  EXPECT_NE(out.find(AnsiAttribute(0x0E) + "Hello"), std::string::npos);
  ReplayedTerminal shown = ReplayAnsi(out);
  EXPECT_EQ(shown.RowText(1), "Hello" + std::string(75, ' '));
  EXPECT_EQ(shown.RowText(2), "Count 999" + std::string(71, ' '));
  EXPECT_EQ(shown.RowText(3), std::string(80, ' '));
  EXPECT_EQ(out.find('\n'), std::string::npos) << "no plain text on a terminal";
  // Drawn far less often than written to.
  size_t drawings = 0;
  // Each drawing starts by hiding the cursor, so counting that sequence counts the drawings.
  for (size_t at = out.find("\x1b[?25l"); at != std::string::npos; at = out.find("\x1b[?25l", at + 1)) {
    ++drawings;
  }
  EXPECT_GE(drawings, 2u);
  EXPECT_LT(drawings, 100u);
  // Shown only once, at the very end, where the program left the cursor.
  std::string ending = AnsiCursorTo(5, 3) + "\x1b[?25h";
  // Guards the subtraction below, which would wrap around if the output were shorter than the
  // expected ending.
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  // The sequence that shows the cursor is 6 bytes long. Finding its first occurrence 6 bytes
  // before the end means that it is also the only one.
  EXPECT_EQ(out.find("\x1b[?25h"), out.size() - 6);
}

// NO_COLOR: the same screen on the terminal, without a colour number.
TEST(ConsoleTerminalView, NoColorDrawsWithoutColours) {
  for (const char* value : {"1", ""}) {
    ChildResult child = RunInChild(
        [value] {
          // Set inside the child and before InitConsole, so the console starts with it in place
          // and the variable does not reach the other tests.
          setenv("NO_COLOR", value, 1);
          InitConsole();
          WriteColourAt(1, 1, "|14Hello |17on blue");
          EndProgram(0);
        },
        ChildStdout::Terminal, false);
    ASSERT_EQ(child.ExitCode, 0);
    bool monochrome = *value != 0;  // an empty NO_COLOR asks for nothing
    SCOPED_TRACE(std::string("NO_COLOR=") + value);
    const std::string& out = child.Output;
    // Comparing with monochrome lets the same lines check both runs: with "1" the coloured form
    // must be missing and the monochrome form present, and with an empty value the reverse. In
    // 0x1E, code 17 has added background 1 to foreground 14; ;44m is the ANSI blue background.
    EXPECT_EQ(out.find(AnsiAttribute(0x0E) + "Hello") == std::string::npos, monochrome);
    EXPECT_EQ(out.find(AnsiAttribute(0x0E, CellColours::Monochrome) + "Hello") != std::string::npos, monochrome);
    EXPECT_EQ(out.find(AnsiAttribute(0x1E, CellColours::Monochrome) + "on blue") != std::string::npos, monochrome);
    EXPECT_EQ(out.find(";44m") == std::string::npos, monochrome);
    EXPECT_EQ(ReplayAnsi(child.Output).RowText(1).substr(0, 16), "Hello on blue   ");
  }
}

TEST(ConsoleTerminalView, RedrawsEverythingAfterAFlush) {
  ChildResult child = RunInChild(
      [] {
        InitConsole();
        WriteColour("Hello");
        FlushScreen();  // as before a child program, which may write to the terminal
        EndProgram(0);
      },
      ChildStdout::Terminal, false);
  ASSERT_EQ(child.ExitCode, 0);
  EXPECT_EQ(ReplayAnsi(child.Output).RowText(1), "Hello" + std::string(75, ' '));
  size_t first = child.Output.find("Hello");
  ASSERT_NE(first, std::string::npos);
  // Nothing on the screen changed after the flush, so a second "Hello" in the output can only come
  // from drawing the whole screen again.
  EXPECT_NE(child.Output.find("Hello", first + 1), std::string::npos);
}

// The first write after the signal ends the program, so neither "more" nor "never" is shown. The
// line break after ^C leaves the cursor at the start of row 2, and 255 is an ordinary exit code,
// not a death by signal.
TEST(ConsoleBreak, CtrlBreakWritesCaretCAndEndsWith255) {
  ChildResult child = RunInChild([] {
    InitConsole();
    WriteColour("Busy");
    ::raise(SIGINT);
    WriteColour("more");
    WriteColour("never");
  });
  EXPECT_EQ(child.ExitCode, 255);
  EXPECT_EQ(child.Output, "Busy^C\n");
  ASSERT_EQ(child.Dump.size(), 4002u);
  EXPECT_EQ(child.Dump[4000], 1);
  EXPECT_EQ(child.Dump[4001], 2);
}

// The signal arrives before anything is written, so each function has to notice it by itself. If
// one of them did not, the child would run on to its end and ^C would be missing. Even drawing an
// empty image must act on it.
TEST(ConsoleBreak, ActsOnEveryKindOfOutput) {
  struct OutputCase {
    const char* Name;
    void (*Output)();
  };
  const OutputCase cases[] = {
      {"WriteChar", [] { WriteChar('x'); }},
      {"WriteColourAt", [] { WriteColourAt(1, 1, "x"); }},
      {"WriteInColourAt", [] { WriteInColourAt(1, 1, 15, "x"); }},
      {"ClearScreen", [] { ClearScreen(); }},
      {"ShowScreenImage", [] { ShowScreenImage(ScreenImage{}); }},
  };
  for (const OutputCase& c : cases) {
    ChildResult child = RunInChild(
        [&c] {
          InitConsole();
          ::raise(SIGINT);
          c.Output();
        },
        ChildStdout::Pipe, false);
    EXPECT_EQ(child.ExitCode, 255) << c.Name;
    EXPECT_EQ(child.Output, "^C\n") << c.Name;
  }
}

}  // namespace
