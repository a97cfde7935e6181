// The stored help and status images, checked cell by cell against their
// layout: texts at their columns, their colours and the special characters.
#include "screen/screen_images.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/screen_cells.h"

using namespace screen_cells;

namespace {

// One letter per cell for the attribute it must have; '.' for blanks,
// whose colour does not show.
uint8_t AttrOf(char code) {
  // The high four bits are the background and the low four the foreground, so G, B and T are the
  // letters for text on background 1.
  switch (code) {
    case 'b':
      return 0x01;
    case 'c':
      return 0x03;
    case 'g':
      return 0x07;
    case 'd':
      return 0x08;
    case 'L':
      return 0x09;
    case 'C':
      return 0x0B;
    case 'W':
      return 0x0F;
    case 'G':
      return 0x17;
    case 'B':
      return 0x19;
    case 'T':
      return 0x1F;
  }
  // Records a failure without stopping. The 0 returned afterwards could match a cell by chance, so
  // a mistyped letter must not depend on the comparison to be noticed.
  ADD_FAILURE() << "unknown attribute letter " << code;
  return 0;
}

// A run of cells on one row, starting at a column and row that count from 1. Text and Attrs run in
// parallel, one attribute letter per character.
struct Span {
  int Column;
  int Row;
  std::string Text;
  std::string Attrs;
};

void ExpectSpans(const ScreenImage& image, const std::vector<Span>& spans) {
  for (const Span& span : spans) {
    SCOPED_TRACE("row " + std::to_string(span.Row) + " column " + std::to_string(span.Column));
    // Attrs is indexed by the position in Text below, so unequal lengths must stop here. The
    // assertion leaves only this function: the spans after the bad one go unchecked, but the
    // calling test runs on.
    ASSERT_EQ(span.Text.size(), span.Attrs.size()) << "bad test table";
    EXPECT_EQ(ImageText(image, span.Column, span.Row, static_cast<int>(span.Text.size())), span.Text);
    for (size_t i = 0; i < span.Text.size(); ++i) {
      if (span.Attrs[i] == '.') continue;
      // The braces widen the bytes to int so that a failure prints numbers instead of characters.
      EXPECT_EQ(int{ImageAttr(image, span.Column + static_cast<int>(i), span.Row)}, int{AttrOf(span.Attrs[i])})
          << "at column " << span.Column + i << " ('" << span.Text[i] << "')";
    }
  }
}

// Compares characters only. A blank row may have any colour, because a wrong foreground cannot be
// seen on blanks.
void ExpectBlankRow(const ScreenImage& image, int row) {
  EXPECT_EQ(ImageText(image, 1, row, 80), std::string(80, ' ')) << "row " << row;
}

std::string Dots(int n) { return std::string(n, '\xFA'); }

void ExpectBanner(const ScreenImage& image) {
  struct Cell {
    int Column, Row;
    uint8_t Char, Attr;
  };
  // Samples the frame where it changes: the left edge goes through 0xB2, 0xB1 and 0xB0 on rows 2
  // to 4, the right edge is 0xDB on the same rows, and column 80 of row 1 and column 1 of row 5
  // have a darker colour than their neighbours.
  const Cell cells[] = {
      {1, 1, 0xDC, 0x09},  {40, 1, 0xDC, 0x09}, {79, 1, 0xDC, 0x09}, {80, 1, 0xDC, 0x01}, {1, 2, 0xB2, 0x19},
      {2, 2, ' ', 0x19},   {49, 2, ' ', 0x1F},  {79, 2, ' ', 0x1F},  {80, 2, 0xDB, 0x08}, {1, 3, 0xB1, 0x19},
      {80, 3, 0xDB, 0x08}, {1, 4, 0xB0, 0x19},  {2, 4, ' ', 0x19},   {80, 4, 0xDB, 0x08}, {1, 5, 0xDF, 0x01},
      {2, 5, 0xDF, 0x08},  {41, 5, 0xDF, 0x08}, {80, 5, 0xDF, 0x08},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(int{ImageChar(image, c.Column, c.Row)}, int{c.Char}) << c.Column << "," << c.Row;
    EXPECT_EQ(int{ImageAttr(image, c.Column, c.Row)}, int{c.Attr}) << c.Column << "," << c.Row;
  }
  for (int column = 1; column <= 79; ++column) EXPECT_EQ(ImageChar(image, column, 1), 0xDC);
  for (int column = 2; column <= 80; ++column) EXPECT_EQ(ImageChar(image, column, 5), 0xDF);
  std::string title = "ZELK v1.00 - Kestrand File Maintenance Utility";
  // The title starts in column 3 and the rest up to column 79 must be blank, 77 cells in all;
  // column 80 belongs to the frame.
  EXPECT_EQ(ImageText(image, 3, 2, 77), title + std::string(77 - title.size(), ' '));
  for (int column = 3; column <= 79; ++column) EXPECT_EQ(ImageAttr(image, column, 2), 0x1F);
  // Rows 3 and 4 carry the program's own lines on blue, row 3 light blue
  // from column 2 and row 4 light grey from column 3.
  for (int column = 2; column <= 79; ++column) EXPECT_EQ(ImageAttr(image, column, 3), 0x19);
  for (int column = 3; column <= 79; ++column) EXPECT_EQ(ImageAttr(image, column, 4), 0x17);
  // An empty banner constant would pass the two comparisons further down, as zero characters
  // always match, so the rows are first required to show something.
  EXPECT_NE(ImageText(image, 2, 3, 78), std::string(78, ' '));
  EXPECT_NE(ImageText(image, 3, 4, 77), std::string(77, ' '));
  EXPECT_EQ(ImageText(image, 2, 3, static_cast<int>(std::strlen(BannerLine3))), BannerLine3);
  EXPECT_EQ(ImageText(image, 3, 4, static_cast<int>(std::strlen(BannerLine4))), BannerLine4);
}

}  // namespace

TEST(ScreenImages, SizesAndBannerTexts) {
  EXPECT_EQ(HelpScreen().Cells.size(), 3360u);
  EXPECT_EQ(StatusScreen().Cells.size(), 4000u);
  // The banner's own lines must fit between the frame's blocks.
  EXPECT_LE(std::strlen(BannerLine3), 78u);
  // Row 3 has room from column 2 to 79, which is 78 characters; row 4 starts one column later and
  // has 77.
  EXPECT_LE(std::strlen(BannerLine4), 77u);
  EXPECT_STREQ(BannerTitle, "ZELK v1.00 - Kestrand File Maintenance Utility");
}

TEST(ScreenImages, BothImagesShareTheBanner) {
  {
    SCOPED_TRACE("help");
    ExpectBanner(HelpScreen());
  }
  {
    SCOPED_TRACE("status");
    ExpectBanner(StatusScreen());
  }
  // The banner is the first 5 rows, 5 * 160 = 800 bytes. Comparing them directly also covers cells
  // that the samples in ExpectBanner leave out.
  EXPECT_TRUE(std::equal(HelpScreen().Cells.begin(), HelpScreen().Cells.begin() + 800, StatusScreen().Cells.begin()));
}

// The gap after *.FBE is byte 0xFF, not a space, and the text comparison insists on it. Its
// literal is split in two because the f of "files" is a hexadecimal digit and would otherwise be
// read as part of the escape. The defaults in parentheses are spans of their own, since the
// distance to them differs from row to row.
TEST(HelpScreen, TextsAndColours) {
  ExpectSpans(
      HelpScreen(),
      {
          {1, 6, "\xFE Syntax  - ZELK.EXE [options]", "L.CCCCCC..C.cccccccc.ccccccccc"},
          {1, 7, "\xFE Options - (Defaults listed in parentheses)", "L.CCCCCCC.C.ccccccccc.cccccc.cc.cccccccccccc"},
          {3, 9, "/P:<path> Specify directory where CONFIG.KS is located",
           "WWWWWWWWW.ggggggg.ggggggggg.ggggg.ggggggggg.gg.ggggggg"},
          {67, 9, "(Current/PATH)", "cCCCCCCC.CCCCc"},
          {3, 10, "/#:x-x    Process only specified file area numbers",
           "WWWWWW....ggggggg.gggg.ggggggggg.gggg.gggg.ggggggg"},
          {76, 10, "(ALL)", "cCCCc"},
          {3, 11, "/S[:n,x]  Sort file areas (by field n in order x - x,n are optional)",
           "WWWWWWWW..gggg.gggg.ggggg.ggg.ggggg.g.gg.ggggg.g.g.ggg.ggg.ggggggggg"},
          {76, 11, "(0,+)", "cCcCc"},
          {15, 12, "n: 0=Name/1=Size/2=Date/3=#DLs   x: +Ascending/-Descending",
           "gg.WggggggWggggggWggggggWggggg...gg.WggggggggggWgggggggggg"},
          {3, 14, "/D Re-import FILE_ID.DIZ  /DU Cap. 1st line         /CO Check offline",
           "WW.ggggggggg.ggggggggggg..WWW.gggg.ggg.gggg.........WWW.ggggg.ggggggg"},
          {3, 15,
           "/E Pack *.FBE\xFF"
           "files       /CS Check sizes           /CP Check points",
           "WW.gggg.ggggg.ggggg.......WWW.ggggg.ggggg...........WWW.ggggg.gggggg"},
          {3, 16, "/F Format descriptions    /CD Check dates           /CR Strip colours",
           "WW.gggggg.gggggggggggg....WWW.ggggg.ggggg...........WWW.ggggg.ggggggg"},
          {3, 17, "/R Include CD-ROM areas", "WW.ggggggg.gggggg.ggggg"},
          {3, 19, "/I Import FILES.BBS       /U:<name> Uploader_Name   /IK Don't delete FILES.BB?",
           "WW.gggggg.ggggggggg.......WWWWWWWWW.ggggggggggggg...WWW.ggggg.gggggg.ggggggggg"},
          {7, 20, "\xC0 with options:", "g.gggg.gggggggg"},
          {29, 20, "/ID Import FILE_ID.DIZ    /IM Import missing files",
           "WWW.gggggg.ggggggggggg....WWW.gggggg.ggggggg.ggggg"},
      });
}

// ExpectSpans looks only at the cells it is given, so stray characters between the texts would go
// unnoticed without this test. On row 9 the text ends in column 56 and the default starts in 67,
// which leaves the 10 blanks from 57.
TEST(HelpScreen, RowsAroundTheTextsAreBlank) {
  for (int row : {8, 13, 18, 21}) ExpectBlankRow(HelpScreen(), row);
  const ScreenImage& image = HelpScreen();
  // Between a line's text and its default in parentheses, and left of an
  // indented line, nothing is drawn.
  EXPECT_EQ(ImageText(image, 57, 9, 10), std::string(10, ' '));
  EXPECT_EQ(ImageText(image, 53, 10, 23), std::string(23, ' '));
  EXPECT_EQ(ImageText(image, 1, 12, 14), std::string(14, ' '));
  EXPECT_EQ(ImageText(image, 1, 20, 6), std::string(6, ' '));
  EXPECT_EQ(ImageText(image, 22, 20, 7), std::string(7, ' '));
  EXPECT_EQ(ImageText(image, 1, 14, 2), "  ");
}

TEST(StatusScreen, TextsBoxesAndColours) {
  // The widths come from the fields: 68 dots and two brackets fill columns 10 to 79, and 50 dots
  // and two brackets fill 10 to 61, with the slash in 63. The slashes, the point and the percent
  // sign inside the brackets are light grey, while the brackets and dots around them are dark.
  std::vector<Span> spans = {
      {2, 6, "ZELK configuration:", "cccc.cccccccccccccc"},
      {2, 8, "Processing areas []", "gggggggggg.ggggg.dd"},
      {2, 10, "\xF9 Pack *.FBE files", "W.gggg.ggggg.ggggg"},
      {29, 10, "\xF9 Check file sizes", "W.ggggg.gggg.ggggg"},
      {54, 10, "\xF9 Format descriptions", "W.gggggg.gggggggggggg"},
      {2, 11, "\xF9 Sort files", "W.gggg.ggggg"},
      {29, 11, "\xF9 Check file dates", "W.ggggg.gggg.ggggg"},
      {54, 11, "\xF9 First line caps", "W.ggggg.gggg.gggg"},
      {2, 12, "\xF9 Skip CD-ROM areas", "W.gggg.gggggg.ggggg"},
      {29, 12, "\xF9 Check offline", "W.ggggg.ggggggg"},
      {54, 12, "\xF9 Strip color codes", "W.ggggg.ggggg.ggggg"},
      {2, 13, "\xF9 Import FILES.BBS", "W.gggggg.ggggggggg"},
      {29, 13, "\xF9 Check points", "W.ggggg.gggggg"},
      {2, 15, "Processing:", "ccccccccccc"},
      {2, 17, "Area", "gggg"},
      {10, 17, "[" + Dots(68) + "]", std::string(70, 'd')},
      {2, 18, "Area #", "gggg.g"},
      {10, 18, "[" + Dots(5) + "/" + Dots(5) + "]", "ddddddgdddddd"},
      {26, 18, "File", "gggg"},
      {36, 18, "[" + Dots(8) + "]", std::string(10, 'd')},
      {2, 19, "File #", "gggg.g"},
      {10, 19, "[" + Dots(5) + "/" + Dots(5) + "]", "ddddddgdddddd"},
      {26, 19, "File Name", "gggg.gggg"},
      {36, 19, "[" + Dots(8) + "." + Dots(3) + "]", "dddddddddgdddd"},
      {2, 21, "Total", "ggggg"},
      {10, 21, "[" + Dots(50) + "] /", std::string(52, 'd') + ".g"},
      {65, 21, "[" + Dots(3) + "%]", "ddddgd"},
      {2, 22, "Current", "ggggggg"},
      {10, 22, "[" + Dots(50) + "] /", std::string(52, 'd') + ".g"},
      {65, 22, "[" + Dots(3) + "%]", "ddddgd"},
  };
  // The option boxes: three on rows 10 to 12, two on row 13.
  for (int row = 10; row <= 13; ++row) {
    // A box is three cells wide, so its mark sits one column further on, in 23, 49 or 78. Four
    // rows of three boxes less the skipped one make 11, one for each option label above.
    for (int column : {22, 48, 77}) {
      if (row == 13 && column == 77) continue;
      spans.push_back({column, row, "[\xFA]", "ddd"});
    }
  }
  ExpectSpans(StatusScreen(), spans);
}

TEST(StatusScreen, BlankRowsAndTheNote) {
  const ScreenImage& image = StatusScreen();
  for (int row : {7, 9, 14, 16, 20, 23}) ExpectBlankRow(image, row);
  // Row 13 has no third column.
  EXPECT_EQ(ImageText(image, 51, 13, 30), std::string(30, ' '));
  for (int row : {24, 25}) {
    // The wording of the note is left open: rows 24 and 25 must only show something, and whatever
    // they show must have attribute 0x03.
    EXPECT_NE(ImageText(image, 1, row, 80), std::string(80, ' ')) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      if (ImageChar(image, column, row) != ' ') {
        EXPECT_EQ(ImageAttr(image, column, row), 0x03) << column << "," << row;
      }
    }
  }
}
