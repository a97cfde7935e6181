// The activity line of the two description imports; an archive without an
// archiver entry makes nothing and runs nothing.
#include "import/diz_import.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "../host/temp_tree.h"
#include "bbsdata/archive_table.h"
#include "run/screen_cells.h"
#include "screen/console.h"
#include "state/run_context.h"

using namespace screen_cells;

TEST(DizImportActivity, EachImportSaysWhatItChecks) {
  TempTree tree;
  std::string temporary = tree.Path("tmp");
  tree.Dir("tmp");
  ScopedEnv tmpdir("TMPDIR", temporary);
  // No archiver entry at all.
  const RunOptions options{};
  const ConfigRecord config{};
  const ArchiverTableRecord table{};
  FileIndex index;
  ArchiverChoices choices;
  std::vector<ArchiveProblem> problems;
  const RunContext run{options, config, table, index, choices, problems};
  AreaFiles files;
  AreaOutcome outcome;
  AreaContext Area{run, files, outcome};
  ResetConsoleForTests();
  FileRecord file;
  file.SetName("TOOL    .ARJ");
  file.SetDescription("Kept");
  WriteColourAt(14, 15, std::string(63, 'x'));  // what a clearing covers
  ReimportListedDiz(Area, file);
  EXPECT_EQ(ScreenText(14, 15, 63), "\"TOOL    .ARJ\" - Checking for FILE_ID.DIZ " + std::string(21, ' '));
  EXPECT_EQ(ScreenAttr(14, 15), 0x0F);
  EXPECT_FALSE(ImportNewFileDiz(Area, file, "NEW     .ZIP"));
  EXPECT_EQ(ScreenText(14, 15, 63), "\"NEW     .ZIP\" checking for FILE_ID.DIZ" + std::string(24, ' '));
  EXPECT_EQ(file.Description(), "Kept");
  EXPECT_EQ(Area.Outcome.Changed.Diz, 0);
  // Not even the extraction directory was made.
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  ResetConsoleForTests();
}
