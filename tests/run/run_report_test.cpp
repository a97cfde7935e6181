// The plain-text run report: what it says about each kind of area.
#include "run/run_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Position counts from 0, while the report text numbers areas from 1: position 6 is "Area 7".
AreaOutcome Area(int64_t position, const char* name, const char* listing) {
  AreaOutcome area;
  area.Position = position;
  area.Name = name;
  area.Listing = listing;
  return area;
}

}  // namespace

TEST(RunReportText, OnlyWhatChangedOrWhyPassedOver) {
  RunReport report;
  report.Started = "2026-12-25 07:00:00";
  report.Options = {"/CS", "/CD", "/S"};
  report.ExitCode = 0;
  report.Seconds = 1.234;
  // The colour code must vanish from the text, and the code page 437 byte must come out as UTF-8.
  AreaOutcome changed = Area(0, "|11Utilities \x84", "UTILS");
  changed.Changed.Size = 3;
  changed.Changed.Date = 1;
  changed.Sorted = true;
  // Sorted, but nothing moved and no record changed: this area gets no line of its own and still
  // counts in the totals.
  AreaOutcome quiet = Area(1, "Quiet", "QUIET");
  quiet.Sorted = true;
  AreaOutcome moved = Area(6, "Moved", "MOVED");
  moved.Sorted = true;
  moved.Moved = 4;
  AreaOutcome cdrom = Area(2, "Disc", "DISC");
  cdrom.Skipped = "cd-rom";
  AreaOutcome full = Area(3, "Full", "FULL");
  full.NoSpaceToSort = true;
  full.BlocksDropped = 7;
  full.Warnings = {"no directory C:\\GONE\\"};
  // Areas passed over for the range are not listed one by one; both fall into a single line with
  // their number.
  AreaOutcome far1 = Area(4, "Far", "FAR1"), far2 = Area(5, "Far", "FAR2");
  far1.Skipped = far2.Skipped = "range";
  report.Areas = {changed, quiet, cdrom, full, far1, far2, moved};

  // Worked on are the four areas without a Skipped reason: changed, quiet, full and moved. Three
  // of them were sorted, and full is the one that lacked space. One date is "1 date" but three are
  // "3 sizes", and 1.234 seconds are cut to two decimals.
  std::string expected =
      "ZELK run report\n"
      "Started 2026-12-25 07:00:00 with /CS /CD /S\n"
      "Area 1 Utilities \u00e4 (UTILS): 3 sizes, 1 date; sorted, order unchanged\n"
      "Area 3 Disc (DISC): passed over (cd-rom)\n"
      "Area 4 Full (FULL): 7 blocks dropped by the pack; not sorted: no space; warning: no directory C:\\GONE\\\n"
      "Area 7 Moved (MOVED): sorted, 4 moved\n"
      "Outside the /#: range: 2 areas\n"
      "Totals: 4 of 7 areas worked on; 3 sizes, 1 date; 3 sorted; 1 not sorted for want of space; "
      "7 blocks dropped by the pack\n"
      "Ended with exit code 0 after 1.23 seconds\n";
  EXPECT_EQ(ReportText(report), expected);
}

// Seconds is left unset and must print as 0.00. The single area also checks the singular, "1 of 1
// area".
TEST(RunReportText, DryRunSaysSoAndAnEmptyRunSaysNothingChanged) {
  RunReport report;
  report.DryRun = true;
  report.Started = "2026-12-25 07:00:00";
  report.Options = {"--dry-run", "/F"};
  report.ExitCode = 101;
  report.Areas = {Area(0, "A", "A")};
  std::string text = ReportText(report);
  EXPECT_NE(text.find("(dry run: nothing on disk was changed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Not known without writing"), std::string::npos) << text;  // the room is weighed
  EXPECT_NE(text.find("Totals: 1 of 1 area worked on; no record changed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Ended with exit code 101 after 0.00 seconds\n"), std::string::npos) << text;
}

TEST(RunReportText, TotalsAddEveryCount) {
  RunReport report;
  AreaOutcome a = Area(0, "A", "A"), b = Area(1, "B", "B");
  // Goes through the table of member pointers, so a count added to CountNames is tested without a
  // change here. Different values, 1 and 2, make a total of 3 that neither area could give alone.
  for (const CountName& name : CountNames) {
    a.Changed.*name.Count = 1;
    b.Changed.*name.Count = 2;
  }
  report.Areas = {a, b};
  ChangeCounts totals = ReportTotals(report);
  for (const CountName& name : CountNames) EXPECT_EQ(totals.*name.Count, 3) << name.Key;
}

// Each archive type or extension whose archives were not read is one line
// of the text, with its count, and one object of the JSON, with the names.
TEST(RunReportText, ArchivesNotReadAreToldOnceWithTheirCount) {
  RunReport report;
  // The 2 is the number of archives; each name follows the position of its area, counted from 0.
  ArchiveProblem cannot{ArchiveProblemKind::CannotRun, "ARJ", "ARJ.EXE e ~AF",
                        "file not found at its start", 2,     {{3, "GAME.ARJ"}, {4, "old.arj"}}};
  ArchiveProblem noEntry{ArchiveProblemKind::NoEntry, "GIF", "", "", 1, {{3, "PIC\x82.GIF"}}};
  report.ArchiveProblems = {cannot, noEntry};
  std::string text = ReportText(report);
  EXPECT_NE(text.find("Archives not read: .ARJ: the command \"ARJ.EXE e ~AF\" cannot run on this host (file not "
                      "found at its start); no description was read (2 archives)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Archives not read: .GIF: ARCHIVE.DAT has no entry for this extension; no description was "
                      "read (1 archive)\n"),
            std::string::npos)
      << text;
  // Parsed before comparing, so spacing and the order of keys do not matter.
  nlohmann::json json = nlohmann::json::parse(ReportJson(report));
  ASSERT_EQ(json["archive_problems"].size(), 2u);
  // The JSON gives both numbers for an area: position 3 as stored, and area 4 as the text would
  // number it.
  EXPECT_EQ(json["archive_problems"][0],
            nlohmann::json::parse(R"({"problem": "cannot_run", "extension": "ARJ", "command": "ARJ.EXE e ~AF",
                "reason": "file not found at its start", "archives": 2,
                "names": [{"area": 4, "position": 3, "name": "GAME.ARJ"}, {"area": 5, "position": 4, "name": "old.arj"}]})"));
  // Names in code page 437 come out in UTF-8.
  EXPECT_EQ(json["archive_problems"][1]["names"][0]["name"], "PIC\u00e9.GIF");
  // An empty command becomes null rather than an empty string.
  EXPECT_TRUE(json["archive_problems"][1]["command"].is_null());
  // A report without such problems must not mention them at all.
  EXPECT_EQ(ReportText(RunReport{}).find("Archives not read"), std::string::npos);
}
