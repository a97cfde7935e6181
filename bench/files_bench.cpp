// zelk-files against what it is measured by:
//   export    2,000 areas of 100 records: zelk-files export (ALLFILES) and
//             every area as FILES.BBS, against zelk-show --json (the area
//             list) and zelk-show --json of every area; wall clock and peak RSS
//   dupes     10,000 listed files of 64 KB to 4 MB: zelk-files dupes against
//             cat of the same files into /dev/null, cold (each file's pages
//             dropped from the cache with posix_fadvise DONTNEED) and warm
//   unlisted  one directory of 65,535 files, 60,000 of them listed
//   build/bench/files_bench JOB [--repeat N] [--keep] [--dir DIR] [--files N]
// Each run's output is checked before its time counts.
#include <sys/wait.h>

#include <cmath>

#include "bbsdata/file_index.h"
#include "bench_bbs.h"
#include "host/files/content_file.h"

using namespace bench;

namespace {

struct FilesBenchOptions {
  CommonOptions Common;
  std::string Job;
  int Files = 10000;  // dupes: how many files
};

std::string SiblingProgram(const char* name) {
  std::string path = fs::path(ZELK_BINARY).parent_path() / name;
  if (::access(path.c_str(), X_OK) != 0) Die("no program at %s (build the %s target)", path.c_str(), name);
  return path;
}

struct Best {
  double Seconds = 1e30;
  long MaxRssKb = 0;
  long long OutputBytes = 0;
};

void Keep(Best& best, const ChildRun& run) {
  best.Seconds = std::min(best.Seconds, run.Seconds);
  best.MaxRssKb = std::max(best.MaxRssKb, run.MaxRssKb);
  best.OutputBytes = run.OutputBytes;
}

int ExitCodeOf(const ChildRun& run) { return WIFEXITED(run.Status) ? WEXITSTATUS(run.Status) : 128; }

ChildRun RunExpecting(const Command& command, int code, const char* who) {
  ChildRun run = RunTimed(command, false);
  if (ExitCodeOf(run) != code) Die("%s ended with %d, not %d: %s", who, ExitCodeOf(run), code, run.OutputTail.c_str());
  return run;
}

void Report(const char* what, const Best& best, double base = 0) {
  std::printf("  %-44s %8.3f s  peak RSS %6.2f MB  output %7.1f MB", what, best.Seconds, Megabytes(best.MaxRssKb),
              static_cast<double>(best.OutputBytes) / 1e6);
  if (base > 0) std::printf("  %.2fx", best.Seconds / base);
  std::printf("\n");
}

// ---------------------------------------------------------------- export

// The sum of one run per area.
Best EveryArea(const std::string& root, const std::string& program, const std::vector<std::string>& args, int areas,
               const char* who) {
  Best sum;
  sum.Seconds = 0;
  for (int a = 1; a <= areas; ++a) {
    std::vector<std::string> withArea = args;
    withArea.push_back(std::to_string(a));
    ChildRun one = RunExpecting(ZelkCommand(root, program, withArea), 0, who);
    sum.Seconds += one.Seconds;
    sum.MaxRssKb = std::max(sum.MaxRssKb, one.MaxRssKb);
    sum.OutputBytes += one.OutputBytes;
  }
  return sum;
}

Best TimeExport(const std::string& root, const std::string& files, int records, int repeat) {
  Best best;
  for (int r = 0; r < repeat; ++r) {
    ChildRun run = RunExpecting(ZelkCommand(root, files, {"export"}), 0, "zelk-files export");
    // Each record's line and its ten further lines.
    if (run.OutputBytes < int64_t(records) * 11 * 38) Die("export wrote too little");
    Keep(best, run);
  }
  return best;
}

// The same 200,000 records as 2,000 areas of 100 and as one area: the
// export of all of them in one run against zelk-show --json of one area
// that holds as many (zelk-show shows one area a run; shown area by area,
// its 2,000 starts would be what is measured).
void BenchExport(const FilesBenchOptions& options, const std::string& root) {
  BbsShape shape;
  shape.Areas = 2000;
  shape.Records = 100;
  shape.FilesOnDisk = false;
  WriteBbsFiles(root, shape);
  WriteListings(root, shape);
  BbsShape one;
  one.Records = shape.Areas * shape.Records;
  one.FilesOnDisk = false;
  std::string oneRoot = root + "/one";
  WriteBbsFiles(oneRoot, one);
  WriteListings(oneRoot, one);
  SettleDisk(root);
  std::string files = SiblingProgram("zelk-files");
  std::string show = SiblingProgram("zelk-show");
  int records = shape.Areas * shape.Records;
  Best exported = TimeExport(root, files, records, options.Common.Repeat);
  Best exportedOne = TimeExport(oneRoot, files, records, options.Common.Repeat);
  Best shownOne;
  for (int r = 0; r < options.Common.Repeat; ++r) {
    Keep(shownOne, RunExpecting(ZelkCommand(oneRoot, show, {"--json", "1"}), 0, "zelk-show --json 1"));
  }
  Best shownEach = EveryArea(root, show, {"--json"}, shape.Areas, "zelk-show --json");
  Best filesBbsEach = EveryArea(root, files, {"export", "--format=files.bbs"}, shape.Areas, "zelk-files export");
  std::printf("export: %d records with 10 further lines each, best of %d (area by area: once)\n", records,
              options.Common.Repeat);
  Report("zelk-show --json 1, one area of 200,000", shownOne);
  Report("zelk-files export, 2,000 areas of 100", exported, shownOne.Seconds);
  Report("zelk-files export, one area of 200,000", exportedOne, shownOne.Seconds);
  Report("zelk-show --json N, 2,000 runs, one an area", shownEach);
  Report("zelk-files export --format=files.bbs N, 2,000 runs", filesBbsEach, shownEach.Seconds);
  std::printf("  ratios against the zelk-show line above each; target: at most 1.5, peak RSS under 16 MB\n");
}

// ---------------------------------------------------------------- dupes

// 49 sizes from 64 KB to 4 MB, evenly apart on a log scale, rounded to 4 KB:
// about 200 files share each size, so that every file has to be read.
int64_t DupesSize(int k) {
  int step = k % 49;
  double kb = 64.0 * std::pow(2.0, step / 8.0);
  return int64_t(kb / 4 + 0.5) * 4 * 1024;
}

// Contents of file k: a pattern of its own (every 4 KB block begins with k
// and the block's number), except each 100th, a copy of the one 49 before
// (the same size), so that there are groups to compare byte by byte.
void WriteDupesFile(const std::string& path, int k, std::vector<char>& buffer) {
  int source = k % 100 == 99 ? k - 49 : k;
  size_t size = size_t(DupesSize(k));
  buffer.resize(size);
  for (size_t at = 0; at < size; at += 4096) {
    int64_t words[2] = {source, int64_t(at)};
    std::memcpy(buffer.data() + at, words, sizeof words);
    std::memset(buffer.data() + at + sizeof words, 'a' + source % 26, std::min<size_t>(4096, size - at) - sizeof words);
  }
  WriteWhole(path, buffer.data(), size);
}

void DropCaches(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (DropCachedContent(path) != 0) Die("cannot drop the cached pages of %s", path.c_str());
  }
}

Command CatCommand(const std::string& root, const std::vector<std::string>& paths) {
  Command command;
  command.Args = {"/bin/sh", "-c", "exec cat \"$@\" >/dev/null", "sh"};
  command.Args.insert(command.Args.end(), paths.begin(), paths.end());
  command.Env = {"PATH=/usr/bin:/bin"};
  command.Directory = root;
  return command;
}

void BenchDupes(const FilesBenchOptions& options, const std::string& root) {
  BbsShape shape;
  shape.Areas = 10;
  shape.Records = options.Files / shape.Areas;
  shape.FilesOnDisk = false;
  WriteBbsFiles(root, shape);
  std::vector<std::string> paths;
  std::vector<char> buffer;
  int64_t bytes = 0;
  for (int a = 0; a < shape.Areas; ++a) {
    std::string directory = root + "/" + FileDirectory(shape, a);
    fs::create_directories(directory);
    std::vector<FileRecord> records;
    for (int i = 0; i < shape.Records; ++i) {
      int k = a * shape.Records + i + 1;
      paths.push_back(directory + "/" + HostFileName(k));
      WriteDupesFile(paths.back(), k, buffer);
      bytes += DupesSize(k);
      records.push_back(bbswriter::MakeFileRecord(ListedName(k), "a file", -1, int32_t(DupesSize(k))));
    }
    WriteRecords(root + "/BBS/" + ListingName(a) + ".FB", records);
  }
  buffer = {};
  SettleDisk(root);
  int groups = 0;
  for (int k = 1; k <= options.Files; ++k) groups += k % 100 == 99 ? 1 : 0;
  std::string files = SiblingProgram("zelk-files");
  Command dupes = ZelkCommand(root, files, {"dupes"});
  Command cat = CatCommand(root, paths);
  Best coldCat, coldDupes, warmCat, warmDupes;
  for (int r = 0; r < options.Common.Repeat; ++r) {
    DropCaches(paths);
    Keep(coldCat, RunExpecting(cat, 0, "cat"));
    DropCaches(paths);
    ChildRun run = RunExpecting(dupes, 1, "zelk-files dupes");
    std::string last = Printf("%d groups of files with the same contents.\n", groups);
    if (run.OutputTail.size() < last.size() ||
        run.OutputTail.compare(run.OutputTail.size() - last.size(), last.size(), last) != 0) {
      Die("dupes did not find the %d groups: %s", groups, run.OutputTail.c_str());
    }
    Keep(coldDupes, run);
    Keep(warmCat, RunExpecting(cat, 0, "cat"));
    Keep(warmDupes, RunExpecting(dupes, 1, "zelk-files dupes"));
    Keep(warmCat, RunExpecting(cat, 0, "cat"));
  }
  std::printf("dupes: %d files of 64 KB to 4 MB, %.2f GB, %d groups of two; best of %d\n", options.Files,
              double(bytes) / 1e9, groups, options.Common.Repeat);
  std::printf("  cold: each file's pages dropped from the cache with posix_fadvise(POSIX_FADV_DONTNEED)\n");
  Report("cat of every file >/dev/null, cold", coldCat);
  Report("zelk-files dupes, cold", coldDupes, coldCat.Seconds);
  Report("cat of every file >/dev/null, warm", warmCat);
  Report("zelk-files dupes, warm", warmDupes, warmCat.Seconds);
  std::printf("  target: at most 1.3x cat, cold and warm\n");
}

// ---------------------------------------------------------------- unlisted

void BenchUnlisted(const FilesBenchOptions& options, const std::string& root) {
  constexpr int OnDisk = 65535;
  constexpr int Listed = 60000;
  BbsShape shape;
  shape.Records = Listed;
  shape.FilesOnDisk = false;
  WriteBbsFiles(root, shape);
  std::string directory = root + "/" + FileDirectory(shape, 0);
  fs::create_directories(directory);
  for (int k = 1; k <= OnDisk; ++k) WriteWhole(directory + "/" + HostFileName(k), "x", 1);
  // Listed: the first half of the names by the listing, the second by the index.
  std::vector<FileRecord> records;
  std::vector<bbswriter::IndexName> index;
  for (int k = 1; k <= Listed; ++k) {
    if (k <= Listed / 2) {
      records.push_back(bbswriter::MakeFileRecord(ListedName(k), "listed", -1, 1));
    } else {
      index.push_back({ListedName(k), 0});
    }
  }
  std::sort(index.begin(), index.end(), [](const bbswriter::IndexName& a, const bbswriter::IndexName& b) {
    return NormalisedName(a.Name) < NormalisedName(b.Name);
  });
  WriteRecords(root + "/BBS/" + ListingName(0) + ".FB", records);
  WriteRecords(root + "/BBS/FILES.IDX",
               bbswriter::MakeIndex(int16_t(std::min<size_t>(index.size() + 1, 32000)), index));
  SettleDisk(root);
  std::string files = SiblingProgram("zelk-files");
  Best best;
  for (int r = 0; r < options.Common.Repeat; ++r) {
    ChildRun run = RunExpecting(ZelkCommand(root, files, {"unlisted"}), 0, "zelk-files unlisted");
    // The area's line, then one line per file.
    int64_t expected = int64_t(Printf("; area 1 (%s) C:\\FILES\\A0001\\\n", ListingName(0).c_str()).size());
    for (int k = Listed + 1; k <= OnDisk; ++k) expected += int64_t(HostFileName(k).size()) + 1;
    if (run.OutputBytes != expected) Die("unlisted wrote %lld bytes, not %lld", run.OutputBytes, (long long)expected);
    Keep(best, run);
  }
  std::printf("unlisted: one directory of %d files, %d listed (half by the listing, half by FILES.IDX); best of %d\n",
              OnDisk, Listed, options.Common.Repeat);
  Report("zelk-files unlisted", best);
  std::printf("  target: under 1 second\n");
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "files_bench";
  KeepBenchSmall();
  FilesBenchOptions options;
  for (int k = 1; k < argc; ++k) {
    if (CommonArgument(argc, argv, k, options.Common)) continue;
    if (std::strcmp(argv[k], "--files") == 0) {
      options.Files = NumberArgument(argc, argv, k, 10, 100000);
    } else if (options.Job.empty() && argv[k][0] != '-') {
      options.Job = argv[k];
    } else {
      Die("usage: files_bench export|dupes|unlisted [--repeat N] [--keep] [--dir DIR] [--files N]");
    }
  }
  if (options.Job != "export" && options.Job != "dupes" && options.Job != "unlisted") {
    Die("usage: files_bench export|dupes|unlisted [--repeat N] [--keep] [--dir DIR] [--files N]");
  }
  std::string root = MakeRoot(options.Common.BaseDir);
  BenchRoot = root;
  if (options.Job == "export") BenchExport(options, root);
  if (options.Job == "dupes") BenchDupes(options, root);
  if (options.Job == "unlisted") BenchUnlisted(options, root);
  if (options.Common.Keep) {
    std::printf("the BBS is kept in %s\n", root.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
