// Area size benchmark: the cost of a record must not grow with the size of
// the listing, of its file directory, or with the number of areas. Times the
// program on BBSes of one shape each and prints the time per record (per
// area for the many small areas) beside the smallest case of its kind:
//
//   single-4000, -16000, -65535   one area, as many files in one directory,
//                                 /F /CO /CS /CD /CP /E
//   shared-200x300                200 areas of 300 records whose files all lie
//                                 in one directory (60,000 files), same switches
//   areas-100x5, areas-2000x5     many areas of 5 records, /F /S /E
//
// Beside each, the floor: maint_bench's loop of the bare file system calls
// the same work needs, with every host name known in advance, so that what
// the file system itself adds for larger files shows apart from the program.
// The disk is synced before each timed run. Each run's result is checked
// before its time counts. Peak RSS is printed
// too, and its growth per directory entry between the single-area cases.
//
//   area_size_bench [--repeat N] [--only NAME] [--keep] [--dir DIR] [--zelk PATH]
//                   [--no-notices] [--maintained]
//
// --no-notices runs the program as on a file system that gives no change
// notices (a network share): the system refuses them to it, so its
// directory cache has only the directories' time stamps to go by.
//
// --maintained times every case on listings an earlier sort and pack left
// (in name order, chains in place): the program's sort and pack then move
// nothing. The floor still does all of its work, rewrite and copy-back
// included, so the ratio there says less than the program's own times.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_bbs.h"

using namespace bench;

namespace {

struct Options {
  std::string Only;  // one case by name, or every case
  bool NoNotices = false;
  bool Maintained = false;  // every listing sorted and packed already (bench_bbs.h)
  CommonOptions Common;     // --keep leaves each BBS behind with fresh listings, for a run by hand
};

Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    if (CommonArgument(argc, argv, k, options.Common)) continue;
    std::string word = argv[k];
    if (word == "--only" && k + 1 < argc) options.Only = argv[++k];
    else if (word == "--no-notices") options.NoNotices = true;
    else if (word == "--maintained") options.Maintained = true;
    else Die("unknown argument %s (see the comment at the top of area_size_bench.cpp)", argv[k]);
  }
  return options;
}

struct Case {
  const char* Name;
  BbsShape Shape;
  std::vector<std::string> Switches;
  RunWork Work;
  bool PerArea;  // the figure is per area rather than per record
};

const std::vector<std::string> CheckSwitches = {"/F", "/CO", "/CS", "/CD", "/CP", "/E"};
const std::vector<std::string> SortSwitches = {"/F", "/S", "/E"};

std::vector<Case> Cases() {
  RunWork checked{false, true};
  RunWork sorted{true, false};
  return {
      {"single-4000", {1, 4000, false, true}, CheckSwitches, checked, false},
      {"single-16000", {1, 16000, false, true}, CheckSwitches, checked, false},
      {"single-65535", {1, 65535, false, true}, CheckSwitches, checked, false},
      {"shared-200x300", {200, 300, true, true}, CheckSwitches, checked, false},
      {"areas-100x5", {100, 5, false, false}, SortSwitches, sorted, true},
      {"areas-2000x5", {2000, 5, false, false}, SortSwitches, sorted, true},
  };
}

struct Result {
  double Seconds = 1e30;  // best of the repetitions
  double FloorSeconds = 1e30;
  long MaxRssKb = 0;
  double PerUnit = 0;  // microseconds per record, or per area
  double FloorPerUnit = 0;
};

Result TimeCase(Case c, const Options& options) {
  c.Shape.Maintained = options.Maintained;
  std::string root = MakeRoot(options.Common.BaseDir);
  BenchRoot = root;
  WriteBbsFiles(root, c.Shape);
  WriteAreaFiles(root, c.Shape);
  Command command = ZelkCommand(root, options.Common.Zelk, c.Switches);
  if (options.NoNotices) command.Env.push_back(std::string("LD_PRELOAD=") + ZELK_NO_NOTICES_LIBRARY);
  Result result;
  for (int r = 0; r < options.Common.Repeat; ++r) {
    WriteListings(root, c.Shape);
    SettleDisk(root);
    ChildRun run = RunChecked(command, false, c.Name);
    CheckResult(root, c.Shape, c.Name, c.Work);
    result.Seconds = std::min(result.Seconds, run.Seconds);
    result.MaxRssKb = std::max(result.MaxRssKb, run.MaxRssKb);
    result.FloorSeconds = std::min(result.FloorSeconds, TimeLoop(root, c.Shape, c.Work, Settle::Yes));
  }
  double units = c.PerArea ? c.Shape.Areas : double(c.Shape.Areas) * c.Shape.Records;
  result.PerUnit = result.Seconds / units * 1e6;
  result.FloorPerUnit = result.FloorSeconds / units * 1e6;
  std::printf("%-16s zelk %8.3f s %9.2f us per %s   floor %9.2f us (zelk/floor %4.2f)   peak RSS %6.2f MB\n", c.Name,
              result.Seconds, result.PerUnit, c.PerArea ? "area  " : "record", result.FloorPerUnit,
              result.PerUnit / result.FloorPerUnit, Megabytes(result.MaxRssKb));
  std::printf("    %s\n", ShellLine(command).c_str());
  std::fflush(stdout);
  if (options.Common.Keep) {
    WriteListings(root, c.Shape);
    std::printf("    kept %s with fresh listings\n", root.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  BenchRoot.clear();
  return result;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The growth of zelk's cost, and beside it that of the floor: what the file
// system itself adds for larger files and directories.
void PrintRatio(const char* what, const Result& large, const Result& small) {
  if (large.PerUnit == 0 || small.PerUnit == 0) return;
  double ratio = large.PerUnit / small.PerUnit;
  std::printf("%-30s zelk %5.2f (target 1.30 or less: %s)   floor %5.2f\n", what, ratio, Verdict(ratio <= 1.3),
              large.FloorPerUnit / small.FloorPerUnit);
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "area_size_bench";
  KeepBenchSmall();
  Options options = ParseArguments(argc, argv);
  if (::access(options.Common.Zelk.c_str(), X_OK) != 0)
    Die("no program at %s (build the zelk target)", options.Common.Zelk.c_str());
  std::vector<Case> cases = Cases();
  std::vector<Result> results(cases.size());
  std::printf("best of %d runs each%s\n", options.Common.Repeat,
              options.NoNotices ? ", the program given no change notices" : "");
  for (size_t i = 0; i < cases.size(); ++i) {
    if (!options.Only.empty() && options.Only != cases[i].Name) continue;
    results[i] = TimeCase(cases[i], options);
  }
  std::printf("\n");
  PrintRatio("single-65535 / single-4000", results[2], results[0]);
  PrintRatio("single-16000 / single-4000", results[1], results[0]);
  PrintRatio("shared-200x300 / single-4000", results[3], results[0]);
  PrintRatio("areas-2000x5 / areas-100x5", results[5], results[4]);
  if (results[0].MaxRssKb > 0 && results[2].MaxRssKb > 0) {
    double perEntry = double(results[2].MaxRssKb - results[0].MaxRssKb) * 1024.0 / (65535 - 4000);
    std::printf("%-30s %5.0f bytes (target about 100 or less: %s)\n", "peak RSS growth per entry", perEntry,
                Verdict(perEntry <= 100));
  }
  return 0;
}
