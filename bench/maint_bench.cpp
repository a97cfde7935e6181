// Maintenance benchmark: builds a large BBS in a temporary directory, times
// the program's full maintenance run on it (/F /CO /CS /CD /CP /S /E), and
// times beside it a loop that makes only the file system calls such a run
// cannot avoid, with every host name known in advance. The loop is the floor
// the program is measured against; the ratio of the two is the figure that
// matters. Every run's result is checked before its time is counted, so a
// run that skipped work cannot look fast.
//
//   maint_bench [--areas N] [--records N] [--repeat N] [--tty] [--keep]
//               [--dir DIR] [--zelk PATH] [--loop-only]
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
  int Repeat = 3;
  bool Tty = false;
  bool Keep = false;
  bool LoopOnly = false;  // the floor alone, without the program
  std::string BaseDir = "/tmp";
  std::string Zelk = ZELK_BINARY;
};

BenchOptions ParseArguments(int argc, char** argv) {
  BenchOptions options;
  for (int k = 1; k < argc; ++k) {
    std::string word = argv[k];
    // Listing names are FILE<number>.ZIP with a name part of 8 characters,
    // so a listing holds at most 9999 files.
    if (word == "--areas") options.Areas = NumberArgument(argc, argv, k, 1, 9999);
    else if (word == "--records") options.Records = NumberArgument(argc, argv, k, 1, 9999);
    else if (word == "--repeat") options.Repeat = NumberArgument(argc, argv, k, 1, 100);
    else if (word == "--tty") options.Tty = true;
    else if (word == "--keep") options.Keep = true;
    else if (word == "--loop-only") options.LoopOnly = true;
    else if (word == "--dir" && k + 1 < argc) options.BaseDir = argv[++k];
    else if (word == "--zelk" && k + 1 < argc) options.Zelk = argv[++k];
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
  return bench::ZelkCommand(root, options.Zelk, {"/F", "/CO", "/CS", "/CD", "/CP", "/S", "/E"});
}

ChildRun TimeZelk(const std::string& root, const BenchOptions& options, bool tty) {
  WriteListings(root, ShapeOf(options));
  ChildRun run = RunChecked(ZelkCommand(root, options), tty, tty ? "zelk (terminal)" : "zelk (pipe)");
  CheckResult(root, ShapeOf(options), tty ? "zelk (terminal)" : "zelk (pipe)");
  return run;
}

// ---------------------------------------------------------------- the loop

// The host names of one area's files, spelled out before the clock starts.
struct AreaPaths {
  std::string Listing, Ext, Pack, SortTemp;
  std::string Files;  // the file directory, ending in '/'
};

AreaPaths PathsOf(const std::string& root, int a) {
  std::string base = root + "/BBS/" + ListingName(a);
  return {base + ".FB", base + ".FBE", base + ".$BE", base + ".$B", root + "/" + FileDirectory(BbsShape{}, a) + "/"};
}

void PreadAll(int fd, void* data, size_t size, int64_t at, const std::string& path) {
  Check(::pread(fd, data, size, at) == static_cast<ssize_t>(size), "cannot read", path.c_str());
}
void PwriteAll(int fd, const void* data, size_t size, int64_t at, const std::string& path) {
  Check(::pwrite(fd, data, size, at) == static_cast<ssize_t>(size), "cannot write", path.c_str());
}
void WriteAll(int fd, const void* data, size_t size, const std::string& path) {
  Check(::write(fd, data, size) == static_cast<ssize_t>(size), "cannot write", path.c_str());
}
int OpenOrDie(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags, 0644);
  Check(fd >= 0, "cannot open", path.c_str());
  return fd;
}
int64_t RecordCount(int fd, size_t recordSize, const std::string& path) {
  struct stat st;
  Check(::fstat(fd, &st) == 0, "cannot stat", path.c_str());
  return st.st_size / static_cast<int64_t>(recordSize);
}

// The listed file's check: open, length and stamp, close.
void LoopCheckFile(const char* path, FileRecord& record) {
  int fd = ::open(path, O_RDWR);
  if (fd < 0) {
    record.SetFlags(record.Flags() | FlagOffline);
    return;
  }
  struct stat st;
  Check(::fstat(fd, &st) == 0, "cannot stat", path);
  Check(::close(fd) == 0, "cannot close", path);
  record.SetFlags(record.Flags() & ~FlagOffline);
  record.SetFileSize(static_cast<int32_t>(st.st_size));
  record.SetFileDate(static_cast<uint32_t>(st.st_mtime & ~1L));  // TZ is UTC here
  record.SetPoints(static_cast<uint16_t>((st.st_size / 1024) / KbPerPoint));
}

struct LoopArea {
  const AreaPaths* Paths;
  int Listing, Ext, Pack;
  int64_t Blocks;         // of the extended-description file, fixed during the pass
  int64_t PackCount = 0;  // blocks appended to the pack file so far
};

// One chain: each block read, written back, appended to the pack file.
void LoopChain(LoopArea& area, FileRecord& record) {
  int32_t p = record.ExtDescStart();
  if (p < 0 || p >= area.Blocks) {
    record.SetExtDescStart(-1);
    return;
  }
  record.SetExtDescStart(static_cast<int32_t>(area.PackCount));
  ExtDescRecord block;
  for (int64_t walked = 0; walked < area.Blocks; ++walked) {
    int64_t at = p * int64_t{ExtDescRecord::Size};
    PreadAll(area.Ext, block.Bytes.data(), ExtDescRecord::Size, at, area.Paths->Ext);
    PwriteAll(area.Ext, block.Bytes.data(), ExtDescRecord::Size, at, area.Paths->Ext);
    int32_t q = block.NextBlock();
    bool more = q >= 0 && q < area.Blocks;
    block.SetNextBlock(more ? static_cast<int32_t>(area.PackCount + 1) : -1);
    WriteAll(area.Pack, block.Bytes.data(), ExtDescRecord::Size, area.Paths->Pack);
    ++area.PackCount;
    if (!more) break;
    p = q;
  }
}

struct LoopKey {
  CountedString Name;
  int32_t Record;
};

// The sorted rewrite through the temporary.
void LoopRewrite(const AreaPaths& paths, std::vector<LoopKey>& keys) {
  std::sort(keys.begin(), keys.end(), [](const LoopKey& x, const LoopKey& y) { return x.Name < y.Name; });
  Check(::rename(paths.Listing.c_str(), paths.SortTemp.c_str()) == 0, "cannot rename", paths.Listing.c_str());
  int old = OpenOrDie(paths.SortTemp, O_RDWR);
  int fresh = OpenOrDie(paths.Listing, O_RDWR | O_CREAT | O_TRUNC);
  FileRecord record;
  for (const LoopKey& key : keys) {
    PreadAll(old, record.Bytes.data(), FileRecord::Size, key.Record * int64_t{FileRecord::Size}, paths.SortTemp);
    WriteAll(fresh, record.Bytes.data(), FileRecord::Size, paths.Listing);
  }
  Check(::close(fresh) == 0 && ::close(old) == 0, "cannot close", paths.Listing.c_str());
  Check(::unlink(paths.SortTemp.c_str()) == 0, "cannot delete", paths.SortTemp.c_str());
}

// The copy-back of the pack file over the extended-description file.
void LoopCopyBack(LoopArea& area) {
  const AreaPaths& paths = *area.Paths;
  ExtDescRecord block;
  for (int64_t r = 0; r < area.PackCount; ++r) {
    int64_t at = r * int64_t{ExtDescRecord::Size};
    PreadAll(area.Pack, block.Bytes.data(), ExtDescRecord::Size, at, paths.Pack);
    PwriteAll(area.Ext, block.Bytes.data(), ExtDescRecord::Size, at, paths.Ext);
  }
  Check(::ftruncate(area.Ext, area.PackCount * int64_t{ExtDescRecord::Size}) == 0, "cannot truncate",
        paths.Ext.c_str());
  Check(::close(area.Ext) == 0 && ::close(area.Pack) == 0, "cannot close", paths.Ext.c_str());
  Check(::unlink(paths.Pack.c_str()) == 0, "cannot delete", paths.Pack.c_str());
}

// hostNames[i]: the host name of the file listed at position i of a fresh
// listing, which the loop is allowed to know in advance.
void LoopOverArea(const AreaPaths& paths, const std::vector<std::string>& hostNames) {
  char path[4096];
  std::memcpy(path, paths.Files.data(), paths.Files.size());
  LoopArea area{&paths, OpenOrDie(paths.Listing, O_RDWR), OpenOrDie(paths.Ext, O_RDWR),
                OpenOrDie(paths.Pack, O_RDWR | O_CREAT | O_TRUNC), 0};
  area.Blocks = RecordCount(area.Ext, ExtDescRecord::Size, paths.Ext);
  int64_t count = RecordCount(area.Listing, FileRecord::Size, paths.Listing);
  std::vector<LoopKey> keys(static_cast<size_t>(count));
  FileRecord record;
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = i * int64_t{FileRecord::Size};
    PreadAll(area.Listing, record.Bytes.data(), FileRecord::Size, at, paths.Listing);
    const std::string& name = hostNames[static_cast<size_t>(i)];
    std::memcpy(path + paths.Files.size(), name.c_str(), name.size() + 1);
    LoopCheckFile(path, record);
    LoopChain(area, record);
    keys[static_cast<size_t>(i)] = {record.Name(), static_cast<int32_t>(i)};
    PwriteAll(area.Listing, record.Bytes.data(), FileRecord::Size, at, paths.Listing);
  }
  Check(::close(area.Listing) == 0, "cannot close", paths.Listing.c_str());
  if (count > 0 && count < 4000) LoopRewrite(paths, keys);  // larger listings are not sorted
  LoopCopyBack(area);
}

double TimeLoop(const std::string& root, const BenchOptions& options) {
  WriteListings(root, ShapeOf(options));
  std::vector<std::string> hostNames;
  for (int i = 0; i < options.Records; ++i) hostNames.push_back(HostFileName(FileNumber(i, options.Records)));
  std::vector<AreaPaths> paths;
  for (int a = 0; a < options.Areas; ++a) paths.push_back(PathsOf(root, a));
  double start = Now();
  for (const AreaPaths& area : paths) LoopOverArea(area, hostNames);
  double seconds = Now() - start;
  CheckResult(root, ShapeOf(options), "loop");
  return seconds;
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
              options.Records, options.Repeat);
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
  double looped = TimeLoop(root, options);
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
  if (!options.LoopOnly && ::access(options.Zelk.c_str(), X_OK) != 0) {
    Die("no program at %s (build the zelk target)", options.Zelk.c_str());
  }
  std::string root = MakeRoot(options.BaseDir);
  BenchRoot = root;
  std::printf("building %d areas x %d records in %s ...\n", options.Areas, options.Records, root.c_str());
  std::fflush(stdout);
  WriteBbsFiles(root, ShapeOf(options));
  WriteAreaFiles(root, ShapeOf(options));
  std::printf("command: %s\n", ShellLine(ZelkCommand(root, options)).c_str());

  Best pipe, tty;
  double loop = 1e30;
  for (int r = 1; r <= options.Repeat; ++r) RunOnce(r, root, options, pipe, tty, loop);
  Report(options, pipe, tty, loop, BaselineRssKb(root));

  if (options.Keep) {
    WriteListings(root, ShapeOf(options));  // left fresh, ready for a run by hand
    std::printf("\nkept %s (listings fresh); run by hand with:\n  %s\n", root.c_str(),
                ShellLine(ZelkCommand(root, options)).c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
