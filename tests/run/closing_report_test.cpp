// The closing screen: the five banner rows, an empty row, and the disk-space
// line when some listing could not be sorted.
#include "run/closing_report.h"

#include <string>

#include <gtest/gtest.h>

#include "run/screen_cells.h"
#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/area_outcome.h"

using namespace screen_cells;

namespace {

class ClosingReportTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsoleForTests(); }
};

// Three areas' outcomes as the run's report holds them; the middle one
// went without its sort or pack when unsorted says so.
std::vector<AreaOutcome> ThreeAreas(bool unsorted) {
  std::vector<AreaOutcome> areas(3);
  areas[1].NoSpaceToSort = unsorted;
  return areas;
}

const std::string DiskLine = "ERROR: Not enough free disk space to sort file area(s).";

// Spot checks of single cells pin the edges, where character and colour change, and the loops then
// cover the runs between them. The expectations are non-fatal, so one wrong cell does not hide the
// others.
void ExpectBannerRows() {
  struct Cell {
    int Column, Row;
    uint8_t Char, Attr;
  };
  const Cell cells[] = {
      {1, 1, 0xDC, 0x09},  {79, 1, 0xDC, 0x09}, {80, 1, 0xDC, 0x01}, {1, 2, 0xDB, 0x19},
      {3, 2, 'Z', 0x1F},   {79, 2, ' ', 0x1F},  {80, 2, 0xDB, 0x18}, {1, 3, 0xB2, 0x19},
      {79, 3, ' ', 0x19},  {80, 3, 0xDB, 0x18}, {1, 4, 0xB1, 0x19},  {79, 4, ' ', 0x17},
      {80, 4, 0xDB, 0x18}, {1, 5, 0xDF, 0x01},  {2, 5, 0xDF, 0x08},  {80, 5, 0xDF, 0x08},
  };
  for (const Cell& c : cells) {
    // The int braces make a mismatch print as a number rather than as a raw character; the
    // streamed column and row say which cell it was.
    EXPECT_EQ(int{ScreenChar(c.Column, c.Row)}, int{c.Char}) << c.Column << "," << c.Row;
    EXPECT_EQ(int{ScreenAttr(c.Column, c.Row)}, int{c.Attr}) << c.Column << "," << c.Row;
  }
  for (int column = 1; column <= 79; ++column) EXPECT_EQ(int{ScreenChar(column, 1)}, 0xDC);
  for (int column = 2; column <= 80; ++column) EXPECT_EQ(int{ScreenChar(column, 5)}, 0xDF);
  std::string title = " ZELK v1.00 - Kestrand File Maintenance Utility";
  // The title is 47 characters, so 31 blanks fill it up to the 78 cells between the two border
  // columns.
  EXPECT_EQ(ScreenText(2, 2, 78), title + std::string(78 - title.size(), ' '));
  for (int column = 2; column <= 79; ++column) {
    EXPECT_EQ(int{ScreenAttr(column, 2)}, 0x1F) << column;
    EXPECT_EQ(int{ScreenAttr(column, 3)}, 0x19) << column;
    EXPECT_EQ(int{ScreenAttr(column, 4)}, 0x17) << column;
  }
  // Rows 3 and 4 say what the stored images say, at the same columns.
  const ScreenImage& image = StatusScreen();
  EXPECT_EQ(ScreenText(2, 3, 78), ImageText(image, 2, 3, 78));
  EXPECT_EQ(ScreenText(2, 4, 78), ImageText(image, 2, 4, 78));
  EXPECT_EQ(ScreenText(1, 6, 80), std::string(80, ' '));
}

}  // namespace

TEST_F(ClosingReportTest, BannerAndNoErrorLine) {
  WriteColourAt(1, 7, "|12left from the run");
  ShowClosingReport(ThreeAreas(false));
  ExpectBannerRows();
  EXPECT_EQ(ScreenText(1, 7, 80), std::string(80, ' '));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(int{TextAttribute()}, 0x07);
}

TEST_F(ClosingReportTest, DiskSpaceLineWhenAListingStayedUnsorted) {
  ShowClosingReport(ThreeAreas(true));
  ExpectBannerRows();
  EXPECT_EQ(ScreenText(1, 7, 80), DiskLine + std::string(80 - DiskLine.size(), ' '));
  for (int column = 1; column <= static_cast<int>(DiskLine.size()); ++column) {
    EXPECT_EQ(int{ScreenAttr(column, 7)}, 0x0C) << column;
  }
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 8);
}

TEST_F(ClosingReportTest, BackgroundOfTheConsoleIsRestoredAfterTheBanner) {
  // A console that started on a red background: every banner row ends in
  // "|16", so the rows after it are on black.
  WriteColour("|20");
  ShowClosingReport(ThreeAreas(true));
  EXPECT_EQ(int{ScreenAttr(1, 1)}, 0x09);
  EXPECT_EQ(int{ScreenAttr(1, 7)}, 0x0C);
  EXPECT_EQ(int{TextAttribute()}, 0x0C);
}
