#include "screen/terminal_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A cell is two bytes, the character at the even offset and the attribute after it.
std::vector<uint8_t> BlankScreen(uint8_t attribute = 0x07) {
  std::vector<uint8_t> cells(4000);
  for (int i = 0; i < 2000; ++i) {
    cells[i * 2] = 0x20;
    cells[i * 2 + 1] = attribute;
  }
  return cells;
}

// Column and row count from 1. A text that passes column 80 runs on into the next row, and it must
// end within the 4000 bytes.
void Put(std::vector<uint8_t>& cells, int column, int row, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Column 5 of row 3 lies at 2 * 160 + 4 * 2 = 328.
    size_t at = static_cast<size_t>((row - 1) * 160 + (column - 1 + static_cast<int>(i)) * 2);
    cells[at] = static_cast<uint8_t>(text[i]);
    cells[at + 1] = attribute;
  }
}

TEST(AnsiAttribute, MapsPcColoursToSgr) {
  struct Case {
    uint8_t Attribute;
    const char* Sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x01, "\x1b[0;34;40m"},    // PC blue is ANSI 4
      {0x04, "\x1b[0;31;40m"},    // PC red is ANSI 1
      {0x03, "\x1b[0;36;40m"},    // cyan
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x08, "\x1b[0;90;40m"},    // dark grey is bright black
      {0x09, "\x1b[0;94;40m"},    // light blue
      {0x0C, "\x1b[0;91;40m"},    // light red
      {0x0E, "\x1b[0;93;40m"},    // yellow
      {0x0F, "\x1b[0;97;40m"},    // white
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x4F, "\x1b[0;97;41m"},    // white on red
      {0x30, "\x1b[0;30;46m"},    // black on cyan
      {0x60, "\x1b[0;30;43m"},    // black on brown
      {0x87, "\x1b[0;37;40;5m"},  // blink
      {0xF0, "\x1b[0;30;47;5m"},  // blink, black on light grey
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiAttribute(c.Attribute), c.Sgr) << std::hex << int(c.Attribute);
  }
}

// Without colours a cell keeps what tells it apart: brightness as bold, a
// coloured background as reverse video, blink; the colour numbers go.
TEST(AnsiAttribute, MonochromeKeepsBrightnessBackgroundAndBlink) {
  struct Case {
    uint8_t Attribute;
    const char* Sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0m"},      // light grey on black: the terminal's own
      {0x04, "\x1b[0m"},      // red on black: no colour left to show
      {0x0E, "\x1b[0;1m"},    // yellow: bright
      {0x1F, "\x1b[0;1;7m"},  // white on blue: a highlighted field
      {0x70, "\x1b[0;7m"},    // black on light grey: a bar
      {0x8C, "\x1b[0;1;5m"},  // blinking light red
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiAttribute(c.Attribute, CellColours::Monochrome), c.Sgr) << std::hex << int(c.Attribute);
  }
  std::vector<uint8_t> screen = BlankScreen(), shown = BlankScreen();
  Put(screen, 3, 2, "ab", 0x1E);
  EXPECT_EQ(RenderChangedCells(screen.data(), shown.data(), CellColours::Monochrome), "\x1b[2;3H\x1b[0;1;7mab\x1b[0m");
}

TEST(AnsiCursorTo, RowComesFirst) {
  EXPECT_EQ(AnsiCursorTo(1, 1), "\x1b[1;1H");
  // Only unequal numbers can show the order; the call above reads the same either way.
  EXPECT_EQ(AnsiCursorTo(80, 25), "\x1b[25;80H");
}

TEST(RenderChangedCells, SameScreenSendsNothing) {
  std::vector<uint8_t> screen = BlankScreen();
  Put(screen, 3, 4, "text", 0x1E);
  // Not even the closing reset is sent.
  EXPECT_EQ(RenderChangedCells(screen.data(), screen.data()), "");
}

TEST(RenderChangedCells, SendsOnlyTheChangedCells) {
  std::vector<uint8_t> shown = BlankScreen();
  Put(shown, 1, 10, "unchanged text", 0x07);
  std::vector<uint8_t> screen = shown;
  Put(screen, 5, 3, "AB", 0x1F);  // one run, one attribute
  Put(screen, 9, 3, "C", 0x1F);   // same row after a gap: a new position
  Put(screen, 80, 7, "D", 0x1F);  // last column ...
  Put(screen, 1, 8, "E", 0x1F);   // ... and the next row's first: a new position
  std::string expected =
      "\x1b[3;5H\x1b[0;97;44mAB"
      "\x1b[3;9HC"
      "\x1b[7;80HD"
      "\x1b[8;1HE"
      "\x1b[0m";
  EXPECT_EQ(RenderChangedCells(screen.data(), shown.data()), expected);
}

TEST(RenderChangedCells, AttributeChangeAloneRedrawsTheCell) {
  std::vector<uint8_t> shown = BlankScreen();
  Put(shown, 2, 2, "xyz", 0x07);
  std::vector<uint8_t> screen = shown;
  Put(screen, 3, 2, "y", 0x0C);
  EXPECT_EQ(RenderChangedCells(screen.data(), shown.data()), "\x1b[2;3H\x1b[0;91;40my\x1b[0m");
}

TEST(RenderChangedCells, SendsANewAttributeWithinARun) {
  std::vector<uint8_t> shown = BlankScreen();
  std::vector<uint8_t> screen = shown;
  Put(screen, 1, 1, "a", 0x02);
  Put(screen, 2, 1, "b", 0x02);
  Put(screen, 3, 1, "c", 0x84);
  EXPECT_EQ(RenderChangedCells(screen.data(), shown.data()), "\x1b[1;1H\x1b[0;32;40mab\x1b[0;31;40;5mc\x1b[0m");
}

TEST(RenderChangedCells, ShowsCodePage437AsUtf8) {
  std::vector<uint8_t> shown = BlankScreen();
  std::vector<uint8_t> screen = shown;
  // Code 0x01 must come out as its picture character, not as a control code.
  Put(screen, 1, 1, "\xC9\xCD\xBB\x01\xFE", 0x07);
  Put(screen, 6, 1, std::string(1, '\0'), 0x70);  // a zero cell shows as a blank
  EXPECT_EQ(RenderChangedCells(screen.data(), shown.data()),
            "\x1b[1;1H\x1b[0;37;40m\u2554\u2550\u2557\u263a\u25a0\x1b[0;30;47m \x1b[0m");
}

TEST(RenderChangedCells, WithoutAShownScreenRedrawsEveryRow) {
  std::vector<uint8_t> screen = BlankScreen(0x1F);
  Put(screen, 1, 25, "end", 0x1F);
  std::string out = RenderChangedCells(screen.data(), nullptr);
  std::string expected;
  for (int row = 1; row <= 25; ++row) {
    expected += "\x1b[" + std::to_string(row) + ";1H";
    // Rows are positioned one by one, but the colour they share is sent only with the first.
    if (row == 1) expected += "\x1b[0;97;44m";
    expected += row == 25 ? "end" + std::string(77, ' ') : std::string(80, ' ');
  }
  expected += "\x1b[0m";
  EXPECT_EQ(out, expected);
}

TEST(RenderPlainText, RowsUpToTheLastNonBlankWithoutTrailingBlanks) {
  struct Row {
    int Number;
    std::string Text;
  };
  struct Case {
    const char* Name;
    std::vector<Row> Rows;
    std::string Expected;
  };
  const Case cases[] = {
      {"BlankScreen", {}, ""},
      {"OneRow", {{1, "Hello   "}}, "Hello\n"},
      {"BlankRowsBetweenKept", {{1, "Hello"}, {3, "X"}}, "Hello\n\nX\n"},
      {"LeadingBlankRowsKept", {{2, "  indented"}}, "\n  indented\n"},
      {"ZeroCellsAreBlanks", {{1, std::string("a\0b\0\0", 5)}}, "a b\n"},
      {"LastRow", {{25, "bottom"}}, std::string(24, '\n') + "bottom\n"},
      {"FullRow", {{1, std::string(80, '#')}}, std::string(80, '#') + "\n"},
      {"Utf8", {{1, "\xC4\xB3\x9C"}}, "\u2500\u2502\u00a3\n"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> screen = BlankScreen();
    for (const Row& row : c.Rows) Put(screen, 1, row.Number, row.Text, 0x1E);
    EXPECT_EQ(RenderPlainText(screen.data()), c.Expected) << c.Name;
  }
}

}  // namespace
