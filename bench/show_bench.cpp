// zelk-show on one area of 6,553 and of 65,535 records, as text, as JSON and
// with --check: wall clock, cost per record and peak RSS. A viewer that
// streams costs the same per record at both sizes, and its memory does not
// grow with the listing.
//   build/bench/show_bench [--repeat N]
#include "bench_bbs.h"

using namespace bench;

namespace {

struct Mode {
  const char* Name;
  std::vector<std::string> Args;
};

struct Figures {
  double Seconds = 1e30;
  long MaxRssKb = 0;
  long long OutputBytes = 0;
};

Figures TimeMode(const std::string& root, const std::string& show, const Mode& mode, int repeat) {
  Command command = ZelkCommand(root, show, mode.Args);
  Figures figures;
  for (int r = 0; r < repeat; ++r) {
    ChildRun run = RunTimed(command, false);
    // --check ends with 1 when it finds something; anything else is a failure.
    int status = WIFEXITED(run.Status) ? WEXITSTATUS(run.Status) : 128;
    if (status > 1) Die("%s ended with status %d: %s", mode.Name, status, run.OutputTail.c_str());
    figures.Seconds = std::min(figures.Seconds, run.Seconds);
    figures.MaxRssKb = std::max(figures.MaxRssKb, run.MaxRssKb);
    figures.OutputBytes = run.OutputBytes;
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "show_bench";
  KeepBenchSmall();
  int repeat = 3;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--repeat") == 0) {
      repeat = NumberArgument(argc, argv, k, 1, 100);
    } else {
      Die("usage: show_bench [--repeat N]");
    }
  }
  std::string show = fs::path(ZELK_BINARY).parent_path() / "zelk-show";
  if (::access(show.c_str(), X_OK) != 0) Die("no program at %s (build the zelk-show target)", show.c_str());
  const Mode modes[] = {{"text", {"1"}}, {"json", {"--json", "1"}}, {"check", {"--check", "1"}}};
  std::printf("best of %d runs each\n", repeat);
  for (int records : {6553, 65535}) {
    std::string root = MakeRoot("/tmp");
    BenchRoot = root;
    BbsShape shape;
    shape.Records = records;
    WriteBbsFiles(root, shape);
    WriteAreaFiles(root, shape);
    WriteListings(root, shape);
    SettleDisk(root);
    for (const Mode& mode : modes) {
      Figures f = TimeMode(root, show, mode, repeat);
      std::printf("%6d records %-6s %7.3f s %6.2f us per record   peak RSS %6.2f MB   output %6.1f MB\n", records,
                  mode.Name, f.Seconds, f.Seconds / records * 1e6, Megabytes(f.MaxRssKb),
                  static_cast<double>(f.OutputBytes) / 1e6);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    BenchRoot.clear();
  }
  return 0;
}
