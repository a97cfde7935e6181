// Maintenance benchmark: builds a large BBS in a temporary directory, times
// the program's full maintenance run on it (/F /CO /CS /CD /CP /S /E), and
// times beside it a loop that makes only the file system calls such a run
// cannot avoid, with every host name known in advance. The loop is the floor
// the program is measured against; the ratio of the two is the figure that
// matters. Every run's result is checked before its time is counted, so a
// run that skipped work cannot look fast.
//
//   maint_bench [--areas N] [--records N] [--repeat N] [--tty] [--keep]
//               [--dir DIR] [--zelk PATH] [--loop-only] [--format-only]
//               [--extra WORD]...
//
// --extra adds a word to zelk's command line (--quiet, --report=FILE), so
// that two runs of the benchmark compare the same run with and without it.
// --format-only times zelk /F alone against a floor of the file calls such a
// run needs apart from the block writes: what is left above it is the
// description formatter's cost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_bbs.h"
#include "maint/formatter.h"

using namespace bench;

namespace {

// ---------------------------------------------------------------- options

struct BenchOptions {
  int Areas = 50;
  int Records = 3999;  // the largest listing the program still sorts
  bool Tty = false;
  bool LoopOnly = false;           // the floor alone, without the program
  bool FormatOnly = false;         // zelk /F alone, against its own floor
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
    else if (word == "--format-only") options.FormatOnly = true;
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
  if (options.FormatOnly) switches = {"/F"};
  switches.insert(switches.end(), options.Extra.begin(), options.Extra.end());
  return bench::ZelkCommand(root, options.Common.Zelk, switches);
}

// ---------------------------------------------------------------- /F alone

// A line as the program's formatter leaves it; the check insists that it
// differs from the line written, so a run that formats nothing fails.
std::string FormattedOrFault(const CountedString& written, const CountedString& found, const char* what, int i) {
  CountedString expected = FormatDescription(written);
  if (expected == written) return Printf("record %d: the fixture's %s needs no formatting", i, what);
  if (found != expected) return Printf("record %d: %s not formatted", i, what);
  return "";
}

// What /F alone leaves in one area: records and blocks where they were, in
// their order, every description and extended line formatted, nothing else
// touched. An empty text when all holds, else the first fault found.
std::string CheckFormattedArea(const std::string& root, const BbsShape& shape, int a) {
  int n = shape.Records;
  std::string path = root + "/BBS/" + ListingName(a);
  std::vector<uint8_t> listing = ReadWhole(path + ".FB");
  std::vector<uint8_t> ext = ReadWhole(path + ".FBE");
  if (listing.size() != static_cast<size_t>(n) * FileRecord::Size) return "listing has the wrong length";
  if (ext.size() != static_cast<size_t>(2 * n) * ExtDescRecord::Size) return "extended file changed its length";
  for (int i = 0; i < n; ++i) {
    int k = FileAt(shape, a, i);
    int second = 2 * n - 1 - i;
    FileRecord written = ListedRecord(k, i);
    FileRecord found = RecordAt<FileRecord>(listing, i);
    if (found.Name() != written.Name() || found.ExtDescStart() != i) return Printf("record %d moved", i);
    if (found.Flags() != written.Flags() || found.FileSize() != written.FileSize() ||
        found.Downloads() != written.Downloads() || found.Uploader() != written.Uploader()) {
      return Printf("record %d: fields changed", i);
    }
    std::string fault = FormattedOrFault(written.Description(), found.Description(), "description", i);
    if (!fault.empty()) return fault;
    const int32_t at[2] = {i, second};
    for (int part = 0; part < 2; ++part) {
      ExtDescRecord block = RecordAt<ExtDescRecord>(ext, at[part]);
      ExtDescRecord original = ExtBlock(k, part, part == 0 ? second : -1);
      if (block.OwnerName() != original.OwnerName() || block.NextBlock() != original.NextBlock()) {
        return Printf("record %d: block %d moved or changed owner", i, at[part]);
      }
      for (int line = 1; line <= ExtDescRecord::LineCount; ++line) {
        fault = FormattedOrFault(original.Line(line), block.Line(line), "extended line", i);
        if (!fault.empty()) return fault;
      }
    }
  }
  return "";
}

void CheckFormatted(const std::string& root, const BbsShape& shape, const char* who) {
  for (int a = 0; a < shape.Areas; ++a) {
    std::string fault = CheckFormattedArea(root, shape, a);
    if (!fault.empty()) Die("%s: area %d: %s", who, a + 1, fault.c_str());
  }
}

// The floor of /F alone: per area the listing and the .FBE opened; per
// record a read and a write back, per block of its chain a read. The
// block writes are left out, so what zelk spends above this is its own
// work, the formatting most of all.
void FormatLoopOverArea(const AreaPaths& paths) {
  int listing = OpenOrDie(paths.Listing, O_RDWR);
  int ext = OpenOrDie(paths.Ext, O_RDWR);
  int64_t blocks = RecordCount(ext, ExtDescRecord::Size, paths.Ext);
  int64_t count = RecordCount(listing, FileRecord::Size, paths.Listing);
  FileRecord record;
  ExtDescRecord block;
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = i * int64_t{FileRecord::Size};
    PreadAll(listing, record.Bytes.data(), FileRecord::Size, at, paths.Listing);
    int32_t p = record.ExtDescStart();
    for (int64_t walked = 0; p >= 0 && p < blocks && walked < blocks; ++walked) {
      PreadAll(ext, block.Bytes.data(), ExtDescRecord::Size, p * int64_t{ExtDescRecord::Size}, paths.Ext);
      p = block.NextBlock();
    }
    PwriteAll(listing, record.Bytes.data(), FileRecord::Size, at, paths.Listing);
  }
  Check(::close(listing) == 0 && ::close(ext) == 0, "cannot close", paths.Listing.c_str());
}

// The floor on freshly written listings. It writes each record back as it
// read it, so afterwards both files must be as they were written.
double TimeFormatLoop(const std::string& root, const BbsShape& shape) {
  WriteListings(root, shape);
  std::vector<AreaPaths> paths;
  std::vector<std::vector<uint8_t>> before;
  for (int a = 0; a < shape.Areas; ++a) {
    paths.push_back(PathsOf(root, shape, a));
    before.push_back(ReadWhole(paths.back().Listing));
    before.push_back(ReadWhole(paths.back().Ext));
  }
  double start = Now();
  for (const AreaPaths& area : paths) FormatLoopOverArea(area);
  double seconds = Now() - start;
  for (size_t a = 0; a < paths.size(); ++a) {
    if (ReadWhole(paths[a].Listing) != before[2 * a] || ReadWhole(paths[a].Ext) != before[2 * a + 1]) {
      Die("loop: area %zu: the files changed", a + 1);
    }
  }
  return seconds;
}

// ---------------------------------------------------------------- the runs

ChildRun TimeZelk(const std::string& root, const BenchOptions& options, bool tty) {
  WriteListings(root, ShapeOf(options));
  const char* who = tty ? "zelk (terminal)" : "zelk (pipe)";
  ChildRun run = RunChecked(ZelkCommand(root, options), tty, who);
  if (options.FormatOnly) CheckFormatted(root, ShapeOf(options), who);
  else CheckResult(root, ShapeOf(options), who);
  return run;
}

double TimeFloor(const std::string& root, const BenchOptions& options) {
  if (options.FormatOnly) return TimeFormatLoop(root, ShapeOf(options));
  return TimeLoop(root, ShapeOf(options), RunWork{});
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
  std::printf("\nrecords processed: %lld (%d areas x %d), best of %d%s\n", records, options.Areas, options.Records,
              options.Common.Repeat, options.FormatOnly ? ", /F alone" : "");
  if (!options.LoopOnly) PrintLine("zelk, pipe", pipe.Seconds, records);
  if (options.Tty) PrintLine("zelk, terminal", tty.Seconds, records);
  PrintLine("loop", loop, records);
  if (options.LoopOnly) return;
  double ratio = pipe.Seconds / loop;
  // The full run is held to 1.05 of the bare calls; /F alone to 1.2 of a
  // floor without its block writes, which leaves the formatter little room.
  double target = options.FormatOnly ? 1.2 : 1.05;
  std::printf("ratio zelk/loop:     %6.2f   (target %.2f or less: %s)\n", ratio, target, Verdict(ratio <= target));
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
  double looped = TimeFloor(root, options);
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
