// The run report, from the real program: the plain text on standard error
// after the final screen, --quiet, the JSON file of --report=FILE, and the
// refusal of a long option the program does not know.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;
using json = nlohmann::ordered_json;  // keeps the order of the file

namespace {

// Four areas, each passed over or worked on for another reason: 0 worked
// on, 1 a CD-ROM, 2 without its .FBE, 3 outside the range /#:0-2 gives.
struct FourAreas {
  TestBbs Bbs;
  FourAreas() {
    std::vector<AreaSpec> areas(4);
    const char* names[] = {"MAIN", "DISC", "BROKEN", "LATER"};
    for (int i = 0; i < 4; ++i) {
      areas[size_t(i)].ListingName = names[i];
      areas[size_t(i)].Name = std::string("|14Area ") + names[i];
    }
    areas[1].Flags = 0x08;  // CD-ROM
    WriteStandardBbs(Bbs, areas);
    for (const char* name : names) {
      WriteRecords(Bbs.Host(std::string("BBS/") + name + ".FB"),
                   std::vector<FileRecord>{MakeFileRecord("A.ZIP", "desc")});
      if (std::string(name) != "BROKEN")
        WriteRecords(Bbs.Host(std::string("BBS/") + name + ".FBE"), std::vector<ExtDescRecord>{});
    }
  }
  std::string ReportPath() const { return Bbs.Root + "/report.json"; }
  json Report() const { return json::parse(ReadBytes(ReportPath())); }
};

const std::vector<std::string> CountKeys = {"offline",    "online",     "size",     "date", "points",
                                            "formatted",  "uppercased", "stripped", "diz",  "imported",
                                            "duplicates", "missing",    "refused"};

std::vector<std::string> Keys(const json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace

TEST(RunReport, UnknownLongOptionEndsTheRunBeforeAnythingIsRead) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"/CS", "--dryrun"}, {"--bogus=1", "/F"}, {"/S", "--report"}, {"--"}}) {
    SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
    FourAreas bbs;
    std::string listing = bbs.Bbs.Host("BBS/MAIN.FB");
    std::string before = ReadBytes(listing);
    RunResult run = RunZelk(bbs.Bbs, args);
    EXPECT_EQ(run.ExitCode, 1);
    // One line, naming the word; no screen, no report.
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
    EXPECT_EQ(run.Output.rfind("zelk: ", 0), 0u) << run.Output;
    std::string word = args[0].starts_with("--") ? args[0] : args[1];
    EXPECT_NE(run.Output.find(word), std::string::npos) << run.Output;
    EXPECT_TRUE(run.Dump.empty());  // ended before the console was even set up
    EXPECT_EQ(ReadBytes(listing), before);
  }
}

TEST(RunReport, TextFollowsTheFinalScreenUnlessQuiet) {
  FourAreas bbs;
  RunResult run = RunZelk(bbs.Bbs, {"/#:0-2", "/S"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  size_t banner = run.Output.find("ZELK v1.00 - Kestrand File Maintenance Utility");
  size_t report = run.Output.find("ZELK run report\n");
  ASSERT_NE(banner, std::string::npos) << run.Output;
  ASSERT_NE(report, std::string::npos) << run.Output;
  EXPECT_LT(banner, report);
  std::string text = run.Output.substr(report);
  EXPECT_NE(text.find("with /#:0-2 /S\n"), std::string::npos) << text;
  // Numbered as the screen numbers them, from 1.
  EXPECT_NE(text.find("Area 2 Area DISC (DISC): passed over (cd-rom)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Area 3 Area BROKEN (BROKEN): passed over (files do not open)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Outside the /#: range: 1 area\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Totals: 1 of 4 areas worked on"), std::string::npos) << text;
  EXPECT_NE(text.find("Ended with exit code 0 after "), std::string::npos) << text;

  RunResult quiet = RunZelk(bbs.Bbs, {"/#:0-2", "--quiet", "/S"});
  ASSERT_EQ(quiet.ExitCode, 0) << quiet.Output;
  EXPECT_EQ(quiet.Output.find("run report"), std::string::npos) << quiet.Output;
  EXPECT_NE(quiet.Output.find("ZELK v1.00 - Kestrand File Maintenance Utility"), std::string::npos);
}

// A range past the last area works on nothing, and says so with the
// positions the BBS has; a range that selects some area says nothing.
TEST(RunReport, ARangeThatSelectsNoAreaSaysSo) {
  FourAreas bbs;
  struct Case {
    const char* Range;
    bool Warned;
  } cases[] = {{"/#:4-9", true}, {"/#:70-", true}, {"/#:3-9", false}, {"/#:0-0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Range);
    RunResult run = RunZelk(bbs.Bbs, {c.Range, "/S"});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    size_t warning = run.Output.find(
        " selects no area: FAREAS.DAT holds 4 areas, at /#: positions 0 to 3 "
        "(numbers 1 to 4 on the screen)\n");
    EXPECT_EQ(warning != std::string::npos, c.Warned) << run.Output;
    if (c.Warned) {
      EXPECT_NE(run.Output.find("zelk: warning: /#:"), std::string::npos) << run.Output;
    }
  }
}

TEST(RunReport, ReportFileHoldsEveryAreaAndWhyItWasPassedOver) {
  FourAreas bbs;
  RunResult run = RunZelk(bbs.Bbs, {"/CS", "--report=" + bbs.ReportPath(), "/#:0-2", "--quiet"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(run.Output.find("run report"), std::string::npos);  // --quiet leaves only the text out
  json report = bbs.Report();
  EXPECT_EQ(Keys(report), (std::vector<std::string>{"dry_run", "not_known", "exit_code", "ended", "seconds", "started",
                                                    "options", "areas", "totals", "archive_problems"}));
  EXPECT_EQ(report["archive_problems"], json::array());  // no archive was looked at
  EXPECT_EQ(report["dry_run"], false);
  EXPECT_EQ(report["not_known"], json::array());
  EXPECT_EQ(report["exit_code"], 0);
  EXPECT_EQ(report["ended"], "completed");
  EXPECT_TRUE(report["seconds"].is_number());
  EXPECT_GE(report["seconds"].get<double>(), 0.0);
  EXPECT_EQ(report["options"], json({"/CS", "--report=" + bbs.ReportPath(), "/#:0-2", "--quiet"}));
  ASSERT_EQ(report["areas"].size(), 4u);
  const char* skipped[] = {nullptr, "cd-rom", "files do not open", "range"};
  const char* listings[] = {"MAIN", "DISC", "BROKEN", "LATER"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const json& area = report["areas"][size_t(i)];
    EXPECT_EQ(Keys(area),
              (std::vector<std::string>{"number", "position", "name", "listing", "skipped", "warnings", "changed",
                                        "passed_over", "sorted", "moved", "not_sorted", "blocks_dropped", "blocks_kept",
                                        "blocks_kept_why", "pack_put_off"}));
    EXPECT_EQ(area["number"], i + 1);                             // the screen's
    EXPECT_EQ(area["position"], i);                               // what /#: takes
    EXPECT_EQ(area["name"], std::string("Area ") + listings[i]);  // as the screen shows it
    EXPECT_EQ(area["listing"], listings[i]);
    EXPECT_EQ(area["skipped"], skipped[i] ? json(skipped[i]) : json(nullptr));
    EXPECT_EQ(area["warnings"], json::array());
    EXPECT_EQ(Keys(area["changed"]), CountKeys);
    EXPECT_EQ(area["sorted"], false);
    EXPECT_EQ(area["not_sorted"], nullptr);
    EXPECT_EQ(area["blocks_dropped"], 0);
  }
  std::vector<std::string> totalKeys = CountKeys;
  totalKeys.push_back("moved");
  totalKeys.push_back("blocks_dropped");
  EXPECT_EQ(Keys(report["totals"]), totalKeys);
  // Written through a temporary beside it, which is gone.
  for (const auto& entry : std::filesystem::directory_iterator(bbs.Bbs.Root)) {
    EXPECT_EQ(entry.path().filename().string().find(".report.json."), std::string::npos) << entry.path();
  }
}

// A run that ends by a fatal error or a run-time error still leaves its
// report, with the exit code it ended with.
TEST(RunReport, WrittenAlsoWhenTheRunEndsByAnError) {
  {
    FourAreas bbs;
    std::filesystem::remove(bbs.Bbs.Host("BBS/FAREAS.DAT"));
    RunResult run = RunZelk(bbs.Bbs, {"/CS", "--report=" + bbs.ReportPath()});
    EXPECT_EQ(run.ExitCode, 1);
    json report = bbs.Report();
    EXPECT_EQ(report["exit_code"], 1);
    EXPECT_EQ(report["areas"], json::array());
    EXPECT_NE(run.Output.find("Ended with exit code 1 after"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(" seconds (ended by a fatal error)\n"), std::string::npos) << run.Output;
    EXPECT_EQ(report["ended"], "ended by a fatal error");
  }
  {
    // The first write of the run fails as on a full disk: the area under way
    // is in the report, with a warning that the run ended there. (/DU
    // changes the first record: a record the pass leaves as it was is not
    // written at all.)
    FourAreas bbs;
    RunResult run = RunProgram(FaultsBinary, bbs.Bbs, {"/CS", "/DU", "--report=" + bbs.ReportPath()},
                               {{"ZELK_FAULT", "fail:1:101"}});
    EXPECT_EQ(run.ExitCode, 101) << run.Output;
    json report = bbs.Report();
    EXPECT_EQ(report["exit_code"], 101);
    ASSERT_EQ(report["areas"].size(), 1u);
    EXPECT_EQ(report["areas"][0]["listing"], "MAIN");
    EXPECT_EQ(report["areas"][0]["warnings"], json({"the run ended while this area was worked on"}));
    EXPECT_EQ(report["ended"], "ended by run-time error 101");
  }
  {
    // A list that cannot be deleted ends the run after its entries are
    // imported: the report counts them and names what it passed over.
    FourAreas bbs;
    WriteBytes(bbs.Bbs.Host("FILES/ONE.ZIP"), "1");
    WriteBytes(bbs.Bbs.Host("FILES/TWO.ZIP"), "2");
    WriteList(bbs.Bbs, "FILES/FILES.BBS", "ONE.ZIP first\r\nTWO.ZIP second\r\nGONE.ZIP not there\r\n");
    ASSERT_EQ(chmod(bbs.Bbs.Host("FILES/FILES.BBS").c_str(), 0444), 0);
    RunResult run = RunZelk(bbs.Bbs, {"/I", "--report=" + bbs.ReportPath()});
    EXPECT_EQ(run.ExitCode, 5) << run.Output;
    json report = bbs.Report();
    EXPECT_EQ(report["ended"], "ended by run-time error 5");
    EXPECT_EQ(report["areas"][0]["changed"]["imported"], 2);
    EXPECT_EQ(report["areas"][0]["changed"]["missing"], 1);
    EXPECT_EQ(report["areas"][0]["passed_over"].size(), 1u);
    EXPECT_EQ(report["totals"]["imported"], 2);
    EXPECT_NE(run.Output.find("2 imported, 1 missing passed over"), std::string::npos) << run.Output;
  }
}

TEST(RunReport, ReportFileReplacesTheOldOneOrSaysWhyNot) {
  FourAreas bbs;
  WriteBytes(bbs.ReportPath(), std::string(100000, 'x'));  // longer than the new one
  ASSERT_EQ(RunZelk(bbs.Bbs, {"/F", "--report=" + bbs.ReportPath()}).ExitCode, 0);
  EXPECT_EQ(bbs.Report()["exit_code"], 0);  // parses: nothing of the old file is left
  struct stat st;
  ASSERT_EQ(stat(bbs.ReportPath().c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0044, 0u);  // readable by the monitor, as a file made with the umask

  std::string nowhere = bbs.Bbs.Root + "/no/such/dir/report.json";
  RunResult run = RunZelk(bbs.Bbs, {"/F", "--report=" + nowhere, "--quiet"});
  EXPECT_EQ(run.ExitCode, 0);  // the run did its work; the report alone failed
  EXPECT_NE(run.Output.find("zelk: the report could not be written to " + nowhere), std::string::npos) << run.Output;
}

// The report file is the old one or the new one whole, whichever write of
// the run is cut short (killed, power lost, or failed as on a full disk), and no
// temporary is left when the write fails (a kill may leave one, hidden).
TEST(RunReport, ReportFileIsWholeAtEveryCut) {
  FourAreas bbs;
  const std::string old = "{\"old\": true}\n";
  WriteBytes(bbs.ReportPath(), old);
  std::vector<std::string> args = {"/CS", "/S", "--quiet", "--report=" + bbs.ReportPath()};
  TreeSnapshot initial = SnapshotTree(bbs.Bbs);
  Baseline base = RunUndisturbed(bbs.Bbs, initial, args);
  ASSERT_GE(base.Changes, 2);
  for (int64_t n = 1; n <= base.Changes; ++n) {
    std::pair<std::string, bool> cuts[] = {{KillAt(n), true}, {PowerLossAt(n), true}, {FailAt(n, 101), false}};
    for (const auto& [cut, killed] : cuts) {
      SCOPED_TRACE(cut);
      CrashOutcome out = RunFaultedThenRerun(bbs.Bbs, initial, args, cut);
      const SnapshotFile& between = out.Between.at("report.json");
      if (between.Bytes != old) {
        EXPECT_NO_THROW(json::parse(between.Bytes)) << between.Bytes;
      }
      for (const auto& [path, file] : out.Between) {
        if (!killed) {
          EXPECT_EQ(path.find(".report.json."), std::string::npos) << path;
        }
      }
      EXPECT_EQ(json::parse(ReadBytes(bbs.ReportPath()))["exit_code"], 0);
    }
  }
}

namespace {

// Whatever moment the power goes, the report file holds a whole report: the
// one before the run or the run's own, never an empty or cut one (the new
// report's data is on disk before its name replaces the old).
TEST(RunReport, APowerLossLeavesTheOldReportOrTheNewOneWhole) {
  FourAreas bbs;
  WriteBytes(bbs.ReportPath(), "{\"old\": true}");
  TreeSnapshot initial = SnapshotTree(bbs.Bbs);
  auto whole = [&](const TreeSnapshot& tree) -> std::string {
    auto found = tree.find("report.json");
    if (found == tree.end()) return "the report is gone\n";
    if (!json::accept(found->second.Bytes))
      return "the report is not whole: " + found->second.Bytes.substr(0, 40) + "\n";
    return "";
  };
  PowerLossSweep sweep;
  sweep.Args = {"/DU", "--report=" + bbs.ReportPath()};
  sweep.CheckAfterCrash = whole;
  sweep.CheckAfterRerun = [&](const TreeSnapshot&, const TreeSnapshot& after) { return whole(after); };
  PowerLossResult result = PowerLossAtEveryChange(bbs.Bbs, initial, sweep);
  EXPECT_GT(result.Points, 4);
  EXPECT_EQ(result.Problems, "");
}

}  // namespace
