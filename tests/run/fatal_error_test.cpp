// The fatal exit: help screen, the framed message on row 22, exit code 1;
// checked through the screen dump the ending process writes.
#include "run/fatal_error.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/console.h"
#include "screen/screen_images.h"
#include "testlib/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty vector, which the size check in the test then
// reports.
std::vector<uint8_t> ReadDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two bytes a cell, character first, 80 cells a row. Column 3 of row 22 is at (21 * 80 + 2) * 2 =
// 3364. A dump that is too short throws instead of reading past its end.
uint8_t DumpChar(const std::vector<uint8_t>& dump, int column, int row) {
  return dump.at(((row - 1) * 80 + column - 1) * 2);
}
uint8_t DumpAttr(const std::vector<uint8_t>& dump, int column, int row) {
  return dump.at(((row - 1) * 80 + column - 1) * 2 + 1);
}
std::string DumpText(const std::vector<uint8_t>& dump, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text.push_back(static_cast<char>(DumpChar(dump, column, row)));
  return text;
}

// Something on every row the fatal exit must clear or cover.
void ScribbleAndFail(const char* text) {
  // Runs in the child process of the death test, so the parent's console is not touched.
  ResetConsoleForTests();
  for (int row = 1; row <= 25; ++row) WriteColourAt(1, static_cast<uint8_t>(row), "|14scribble");
  FatalError(FatalMessage(text));
}

}  // namespace

// The numbers after the bars are decimal colours: 9, 11 and 3 are the attributes 0x09, 0x0B and
// 0x03 looked for in the dump below.
TEST(FatalMessage, Frame) {
  CountedString message = FatalMessage("Unable to open CONFIG.KS");
  EXPECT_EQ(message.Str(), "|09\xFE |11ERROR   - |03Unable to open CONFIG.KS");
}

TEST(FatalError, HelpScreenMessageLineAndExitCode) {
  const char* messages[] = {"Invalid number of command line parameters", "Unable to open FAREAS.DAT"};
  testlib::TempDir dir("zelk_fatal");
  std::string dumpPath = dir.Path("screen.dmp");
  for (const char* text : messages) {
    SCOPED_TRACE(text);
    // Without this, the dump of the first message could stand in for a missing second one.
    std::filesystem::remove(dumpPath);
    // Set before the death test, whose child process inherits the environment.
    setenv("ZELK_SCREEN_DUMP", dumpPath.c_str(), 1);
    EXPECT_EXIT(ScribbleAndFail(text), ::testing::ExitedWithCode(1), "");
    unsetenv("ZELK_SCREEN_DUMP");

    std::vector<uint8_t> dump = ReadDump(dumpPath);
    // 80 * 25 cells of two bytes are 4000, then the cursor's column and row. The checks below
    // index into the dump, so a wrong size stops here.
    ASSERT_EQ(dump.size(), 4002u);
    // Rows 1 to 21 are the help image, cell for cell.
    const std::vector<uint8_t>& help = HelpScreen().Cells;
    EXPECT_TRUE(std::equal(help.begin(), help.end(), dump.begin()));
    std::string expected = std::string("\xFE ERROR   - ") + text;
    EXPECT_EQ(DumpText(dump, 22), expected + std::string(80 - expected.size(), ' '));
    EXPECT_EQ(int{DumpAttr(dump, 1, 22)}, 0x09);
    EXPECT_EQ(int{DumpAttr(dump, 3, 22)}, 0x0B);
    EXPECT_EQ(int{DumpAttr(dump, 7, 22)}, 0x0B);
    // The frame before the text is 12 characters long, so the message itself starts in column 13.
    EXPECT_EQ(int{DumpAttr(dump, 13, 22)}, 0x03);
    EXPECT_EQ(int{DumpAttr(dump, static_cast<int>(expected.size()), 22)}, 0x03);
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(DumpText(dump, row), std::string(80, ' ')) << row;
    // The cursor ends on row 23, column 1.
    EXPECT_EQ(dump[4000], 1);
    EXPECT_EQ(dump[4001], 23);
  }
}
