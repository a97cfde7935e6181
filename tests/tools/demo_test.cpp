// make demo as a newcomer runs it: the script builds the sample BBS, runs
// every job, and the areas afterwards show each job's effect.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testlib/bbs_builder.h"

namespace {

using nlohmann::json;
using namespace testlib;

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

json Area(const TestBbs& bbs, const std::string& demo, const std::string& area) {
  RunResult run = RunProgram(ZELK_SHOW_BINARY, bbs, {"--json", area}, {{"ZELK_DRIVE_C", demo}});
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  return json::parse(run.Output);
}

std::vector<std::string> Names(const json& area) {
  std::vector<std::string> names;
  for (const json& file : area["files"]) names.push_back(file["name"]);
  return names;
}

const json& Named(const json& area, const std::string& name) {
  for (const json& file : area["files"]) {
    if (file["name"] == name) return file;
  }
  static const json none;
  ADD_FAILURE() << "no " << name << " in " << area["area"]["listing_name"];
  return none;
}

TEST(Demo, ShowsEveryJob) {
  TestBbs bbs;
  // Copies of the programs: the archive extraction directory lies beside
  // the program, and other tests run the built one at the same time.
  std::string build = bbs.Host("build");
  std::filesystem::create_directories(build);
  for (const char* program : {"zelk", "zelk-show", "zelk-files", "zelk_demo"}) {
    std::filesystem::copy_file(std::string(ZELK_BUILD_DIR) + "/" + program, build + "/" + program);
  }
  std::string demo = bbs.Host("demo");
  RunResult run = RunProgram("/bin/sh", bbs, {ZELK_SOURCE_DIR "/tools/demo.sh", build, demo});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_NE(run.Output.find("(exit code 0;"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("================ After the run"), std::string::npos);
  bool archives = Installed("zip") && Installed("unzip");

  json utils = Area(bbs, demo, "UTILS");
  // Sorted by name; the list's new files imported, its duplicate and its
  // missing file not; the file no listing held, through zelk-files unlisted.
  std::vector<std::string> expected = {"BACK    .ZIP", "DISKFIX .ARJ", "GONE    .ZIP",
                                       "NEWUTIL .ZIP", "PKVIEW  .ZIP", "README  .TXT"};
  if (archives) expected.insert(expected.begin() + 3, "NEWTOOL .ZIP");
  EXPECT_EQ(Names(utils), expected);
  // Sizes, dates, points and offline flags from the disk.
  const json& pkview = Named(utils, "PKVIEW  .ZIP");
  EXPECT_EQ(pkview["size"], 20480);
  EXPECT_EQ(pkview["file_date"], "1996-03-14 12:00:00");
  EXPECT_EQ(pkview["points"], 2);
  EXPECT_EQ(Named(utils, "GONE    .ZIP")["offline"], true);
  EXPECT_EQ(Named(utils, "BACK    .ZIP")["offline"], false);
  // Formatted, without colour codes, the extended lines too.
  EXPECT_EQ(Named(utils, "DISKFIX .ARJ")["description"], "Repairs MS-DOS Disks (New Version)");
  EXPECT_EQ(pkview["extended"], json({"Shows GIF And JPG Files", "For The BBS Sysop"}));
  // An imported entry keeps the list's continuation lines.
  const json& readme = Named(utils, "README  .TXT");
  EXPECT_EQ(readme["uploader"], "ZELK");
  EXPECT_EQ(readme["extended"], json({"Second Line Of The Readme's Description", "Third Line, Marked With A Bar"}));
  if (archives) {
    // The FILE_ID.DIZ inside the archive, not the list's lines.
    const json& newtool = Named(utils, "NEWTOOL .ZIP");
    EXPECT_EQ(newtool["description"], "Newtool v1.0 - A New Tool For The BBS");
    EXPECT_EQ(newtool["extended"], json({"Imported From The FILE_ID.DIZ Inside", "The ZIP Archive, Line Three"}));
  }
  // Packed: the orphaned block is gone; each chain (one block each here)
  // has a block of its own, and there are no others.
  std::set<int64_t> starts;
  for (const json& file : utils["files"]) {
    if (file["ext_desc_start"] != -1) starts.insert(file["ext_desc_start"].get<int64_t>());
  }
  EXPECT_EQ(utils["area"]["blocks"], starts.size());
  EXPECT_EQ(starts.size(), archives ? 4u : 3u);
  EXPECT_EQ(*starts.rbegin(), static_cast<int64_t>(starts.size()) - 1);

  json games = Area(bbs, demo, "GAMES");
  // PACMAN and BLOCKS came in through a list of another dialect, converted.
  std::vector<std::string> gameNames = {"BLOCKS  .ZIP", "CHESS   .ZIP", "PACMAN  .ZIP", "TETRIS  .ZIP"};
  if (archives) gameNames.insert(gameNames.begin() + 3, "SPACE   .ZIP");
  EXPECT_EQ(Names(games), gameNames);  // DISKFIX.ARJ is listed in Utilities already
  // The columns are gone from the descriptions; an entry line that held
  // nothing else took its further line.
  EXPECT_EQ(Named(games, "PACMAN  .ZIP")["description"], "Eat The Dots, Flee The Ghosts");
  EXPECT_EQ(Named(games, "PACMAN  .ZIP")["extended"], json({"Four Mazes, Three Lives"}));
  EXPECT_EQ(Named(games, "BLOCKS  .ZIP")["description"], "Falling Blocks Under Another Name");
  EXPECT_NE(run.Output.find("2 files of 12000 bytes with the same contents:"), std::string::npos) << run.Output;
  for (const json& file : games["files"]) {
    EXPECT_EQ(file["description"].get<std::string>().find('|'), std::string::npos) << file["name"];
  }
  if (archives) {
    EXPECT_EQ(Named(games, "SPACE   .ZIP")["extended"].size(), 6u);
  }

  // The CD-ROM area is passed over: its wrong size stays.
  json cdrom = Area(bbs, demo, "CDROM");
  EXPECT_EQ(cdrom["files"][0]["size"], 1);
  EXPECT_EQ(cdrom["files"][0]["description"], "|13shareware DOOM");

  // What the check found before the run is gone after it.
  size_t after = run.Output.rfind("zelk-show --check after the run");
  ASSERT_NE(after, std::string::npos);
  EXPECT_NE(run.Output.find("No findings.", after), std::string::npos) << run.Output.substr(after);
  // Four faults, and the sizes, dates and points /CS /CD /CP change.
  EXPECT_NE(run.Output.find("13 findings."), std::string::npos);
}

}  // namespace
