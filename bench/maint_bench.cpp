// Maintenance benchmark: builds a large BBS in a temporary directory, times
// the program's full maintenance run on it (/F /CO /CS /CD /CP /S /E), and
// times beside it a loop that makes only the file system calls such a run
// cannot avoid, with every host name known in advance. The loop is the floor
// the program is measured against; the ratio of the two is the figure that
// matters. Every run's result is checked before its time is counted, so a
// run that skipped work cannot look fast.
//
//   maint_bench [--areas N] [--records N] [--repeat N] [--tty] [--keep]
//               [--dir DIR] [--zelk PATH] [--loop-only] [--extra WORD]...
//
// --extra adds a word to zelk's command line (--quiet, --report=FILE), so
// that two runs of the benchmark compare the same run with and without it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_bbs.h"

using namespace bench;

namespace {

// ---------------------------------------------------------------- options

struct BenchOptions {
  int Areas = 50;
  int Records = 3999;  // the largest listing the program still sorts
  bool Tty = false;
  bool LoopOnly = false;  // the floor alone, without the program
  std::vector<std::string> Extra;  // more words for zelk's command line
  CommonOptions Common;
};

BenchOptions ParseArguments(int argc, char** argv) {
  BenchOptions options;
  for (int k = 1; k < argc; ++k) {
    if (CommonArgument(argc, argv, k, options.Common)) continue;
    std::string word = argv[k];
    // Listing names are FILE<number>.ZIP with a name part of 8 characters,
    // so a listing holds at most 9999 files.
    if (word == "--areas") options.Areas = NumberArgument(argc, argv, k, 1, 9999);
    else if (word == "--records") options.Records = NumberArgument(argc, argv, k, 1, 9999);
    else if (word == "--tty") options.Tty = true;
    else if (word == "--loop-only") options.LoopOnly = true;
    else if (word == "--extra" && k + 1 < argc) options.Extra.push_back(argv[++k]);
    else Die("unknown argument %s (see the comment at the top of maint_bench.cpp)", argv[k]);
  }
  return options;
}

BbsShape ShapeOf(const BenchOptions& options) {
  BbsShape shape;
  shape.Areas = options.Areas;
  shape.Records = options.Records;
  return shape;
}

Command ZelkCommand(const std::string& root, const BenchOptions& options) {
  std::vector<std::string> switches = {"/F", "/CO", "/CS", "/CD", "/CP", "/S", "/E"};
  switches.insert(switches.end(), options.Extra.begin(), options.Extra.end());
  return bench::ZelkCommand(root, options.Common.Zelk, switches);
}

ChildRun TimeZelk(const std::string& root, const BenchOptions& options, bool tty) {
  WriteListings(root, ShapeOf(options));
  ChildRun run = RunChecked(ZelkCommand(root, options), tty, tty ? "zelk (terminal)" : "zelk (pipe)");
  CheckResult(root, ShapeOf(options), tty ? "zelk (terminal)" : "zelk (pipe)");
  return run;
}

// ---------------------------------------------------------------- report

struct Best {
  double Seconds = 1e30;
  long MaxRssKb = 0;
  long long OutputBytes = 0;
  void Take(const ChildRun& run) {
    if (run.Seconds < Seconds) {
      Seconds = run.Seconds;
      OutputBytes = run.OutputBytes;
    }
    MaxRssKb = std::max(MaxRssKb, run.MaxRssKb);
  }
};

void PrintLine(const char* label, double seconds, long long records) {
  std::printf("%-16s %9.3f s  %10.0f records/s\n", label, seconds, static_cast<double>(records) / seconds);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void Report(const BenchOptions& options, const Best& pipe, const Best& tty, double loop, long baselineKb) {
  long long records = static_cast<long long>(options.Areas) * options.Records;
  std::printf("\nrecords processed: %lld (%d areas x %d), best of %d\n", records, options.Areas,
              options.Records, options.Common.Repeat);
  if (!options.LoopOnly) PrintLine("zelk, pipe", pipe.Seconds, records);
  if (options.Tty) PrintLine("zelk, terminal", tty.Seconds, records);
  PrintLine("loop", loop, records);
  if (options.LoopOnly) return;
  double ratio = pipe.Seconds / loop;
  std::printf("ratio zelk/loop:     %6.2f   (target 1.50 or less: %s)\n", ratio, Verdict(ratio <= 1.5));
  if (options.Tty) {
    double ttyRatio = tty.Seconds / pipe.Seconds;
    std::printf("ratio terminal/pipe: %6.2f   (target 1.10 or less: %s; %lld bytes drawn)\n", ttyRatio,
                Verdict(ttyRatio <= 1.10), tty.OutputBytes);
  }
  long peakKb = std::max(pipe.MaxRssKb, tty.MaxRssKb);
  std::printf("zelk peak RSS:       %6.2f MB (target under 8 MB: %s)\n", Megabytes(peakKb),
              Verdict(Megabytes(peakKb) < 8.0));
  std::printf("  (a child started the same way running /bin/true peaks at %.2f MB)\n", Megabytes(baselineKb));
}

// One repetition: the program on a pipe, on a terminal when asked, then the
// loop, each on freshly written listings.
void RunOnce(int r, const std::string& root, const BenchOptions& options, Best& pipe, Best& tty, double& loop) {
  std::printf("run %d:", r);
  if (!options.LoopOnly) {
    ChildRun piped = TimeZelk(root, options, false);
    pipe.Take(piped);
    std::printf(" zelk, pipe %.3f s (%.2f MB);", piped.Seconds, Megabytes(piped.MaxRssKb));
  }
  if (options.Tty) {
    ChildRun drawn = TimeZelk(root, options, true);
    tty.Take(drawn);
    std::printf(" zelk, terminal %.3f s (%.2f MB);", drawn.Seconds, Megabytes(drawn.MaxRssKb));
  }
  double looped = TimeLoop(root, ShapeOf(options), RunWork{});
  loop = std::min(loop, looped);
  std::printf(" loop %.3f s\n", looped);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "maint_bench";
  KeepBenchSmall();
  BenchOptions options = ParseArguments(argc, argv);
  if (options.LoopOnly) options.Tty = false;
  if (!options.LoopOnly && ::access(options.Common.Zelk.c_str(), X_OK) != 0) {
    Die("no program at %s (build the zelk target)", options.Common.Zelk.c_str());
  }
  std::string root = MakeRoot(options.Common.BaseDir);
  BenchRoot = root;
  std::printf("building %d areas x %d records in %s ...\n", options.Areas, options.Records, root.c_str());
  std::fflush(stdout);
  WriteBbsFiles(root, ShapeOf(options));
  WriteAreaFiles(root, ShapeOf(options));
  std::printf("command: %s\n", ShellLine(ZelkCommand(root, options)).c_str());

  Best pipe, tty;
  double loop = 1e30;
  for (int r = 1; r <= options.Common.Repeat; ++r) RunOnce(r, root, options, pipe, tty, loop);
  Report(options, pipe, tty, loop, BaselineRssKb(root));

  if (options.Common.Keep) {
    WriteListings(root, ShapeOf(options));  // left fresh, ready for a run by hand
    std::printf("\nkept %s (listings fresh); run by hand with:\n  %s\n", root.c_str(),
                ShellLine(ZelkCommand(root, options)).c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
