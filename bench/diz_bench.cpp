// FILE_ID.DIZ benchmark: times `zelk /D` over one area of ZIP archives,
// each extracted with unzip, against two loops that extract the same
// archives one after the other into one directory made once: the floor,
// which starts unzip directly (no shell), and a loop that runs the same
// command lines through /bin/sh -c, as the program does. Starting the
// archiver is most of the cost; the ratio to the floor is the figure that
// matters (target: at most 1.3). Every run's result is checked before its
// time is counted.
//
//   diz_bench [--files N] [--repeat N] [--dir DIR] [--zelk PATH] [--keep] [--overhead] [--builtin]
//
// --overhead puts "true" in the archiver's place, on every side: what is
// left is the program's own cost per archive.
// --builtin gives ARCHIVE.DAT the BBS's own DOS command for ZIP, which is
// no program of the host, so that the program reads the archives with its
// built-in reader; each archive holds FILE_ID.DIZ and DESC.SDI, and the
// floor is one bare unzip of those two members per archive (target: at
// most 0.3 of it), with the program's peak memory beside it.
#include <spawn.h>

#include "bbsdata/archive_table.h"
#include "bench_bbs.h"

using namespace bench;

extern char** environ;

namespace {

constexpr const char* UnzipTemplate = "unzip -o -j -C -qq ~AF ~AI -d ~AP";
constexpr const char* TrueTemplate = "true ~AF ~AI -d ~AP";
constexpr const char* DosTemplate = "PKUNZIP -o ~AF ~AI ~AP";
constexpr int DizLines = 3;

struct BenchOptions {
  int Files = 500;
  bool Overhead = false;
  bool BuiltIn = false;
  CommonOptions Common;
};

BenchOptions ParseArguments(int argc, char** argv) {
  BenchOptions options;
  for (int k = 1; k < argc; ++k) {
    if (CommonArgument(argc, argv, k, options.Common)) continue;
    std::string word = argv[k];
    if (word == "--files") options.Files = NumberArgument(argc, argv, k, 1, 9999);
    else if (word == "--overhead") options.Overhead = true;
    else if (word == "--builtin") options.BuiltIn = true;
    else Die("unknown argument %s (see the comment at the top of diz_bench.cpp)", argv[k]);
  }
  return options;
}

std::string ArchiveName(int k) { return Printf("file%d.zip", k); }
std::string ListedName(int k) { return bbswriter::BlankFilled(Printf("FILE%d.ZIP", k)); }
std::string DizLine(int k, int line) { return Printf("File %d, line %d", k, line); }

// Runs argv to its end, its error output discarded; its exit status.
int Spawn(const std::vector<std::string>& argv, const char* directory = nullptr) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  std::string previous = fs::current_path();
  if (directory != nullptr) fs::current_path(directory);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (directory != nullptr) fs::current_path(previous);
  Check(err == 0, "cannot start", args[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) Check(errno == EINTR, "waitpid failed");
  return status;
}

// One area whose archives each hold a FILE_ID.DIZ of three lines naming it.
void WriteBbs(const std::string& root, const BenchOptions& options) {
  fs::create_directories(root + "/BBS");
  fs::create_directories(root + "/FILES");
  fs::create_directories(root + "/PROG");
  WriteRecords(root + "/BBS/CONFIG.KS", std::vector<ConfigRecord>{bbswriter::MakeConfig("C:\\BBS\\")});
  WriteRecords(root + "/BBS/FAREAS.DAT", std::vector<AreaRecord>{bbswriter::MakeArea({.Name = "DIZ benchmark"})});
  WriteRecords(root + "/BBS/ARCHIVE.DAT",
               std::vector<ArchiverTableRecord>{bbswriter::MakeArchiverTable({{1, true, "ZIP",
                                                                               options.BuiltIn    ? DosTemplate
                                                                               : options.Overhead ? TrueTemplate
                                                                                                  : UnzipTemplate}})});
  std::string stage = root + "/stage";
  for (int k = 1; k <= options.Files; ++k) {
    fs::create_directories(stage);
    std::string text;
    for (int line = 1; line <= DizLines; ++line) text += DizLine(k, line) + "\r\n";
    WriteWhole(stage + "/FILE_ID.DIZ", text.data(), text.size());
    std::string archive = root + "/FILES/" + ArchiveName(k);
    std::vector<std::string> zip = {"zip", "-q", "-X", archive, "FILE_ID.DIZ"};
    if (options.BuiltIn) {
      // The second member, which the reader passes over for FILE_ID.DIZ.
      std::string sdi = "Not this one\r\n";
      WriteWhole(stage + "/DESC.SDI", sdi.data(), sdi.size());
      zip.push_back("DESC.SDI");
    }
    Check(Spawn(zip, stage.c_str()) == 0, "zip failed for", archive.c_str());
  }
  fs::remove_all(stage);
  fs::copy_file(options.Common.Zelk, root + "/PROG/zelk", fs::copy_options::overwrite_existing);
}

void WriteListing(const std::string& root, const BenchOptions& options) {
  std::vector<FileRecord> files;
  for (int k = 1; k <= options.Files; ++k) files.push_back(bbswriter::MakeFileRecord(ListedName(k), "Old description"));
  WriteRecords(root + "/BBS/AREA1.FB", files);
  WriteWhole(root + "/BBS/AREA1.FBE", "", 0);
}

// Every record took its archive's description, and nothing is left behind.
void CheckResult(const std::string& root, const BenchOptions& options) {
  std::vector<uint8_t> listing = ReadWhole(root + "/BBS/AREA1.FB");
  std::vector<uint8_t> blocks = ReadWhole(root + "/BBS/AREA1.FBE");
  if (listing.size() != size_t(options.Files) * FileRecord::Size) Die("the listing changed size");
  for (int k = 1; k <= options.Files; ++k) {
    FileRecord file;
    std::copy_n(listing.begin() + long(k - 1) * long(FileRecord::Size), FileRecord::Size, file.Bytes.begin());
    if (file.Description().Str() != DizLine(k, 1)) Die("file %d kept its old description", k);
    int32_t start = file.ExtDescStart();
    if (start < 0 || size_t(start + 1) * ExtDescRecord::Size > blocks.size()) Die("file %d has no block", k);
    ExtDescRecord block;
    std::copy_n(blocks.begin() + long(start) * long(ExtDescRecord::Size), ExtDescRecord::Size, block.Bytes.begin());
    if (block.Line(2).Str() != DizLine(k, 3) || block.NextBlock() != -1) Die("file %d has a wrong block", k);
  }
  if (fs::exists(root + "/PROG/$$ZELK$$.TMP")) Die("an extraction directory was made beside the program");
  if (!fs::is_empty(root + "/tmp")) Die("the run's private directory was left behind");
}

// The command lines the program builds, spelled out before the clock starts.
std::vector<std::string> UnzipLines(const std::string& root, const BenchOptions& options) {
  std::vector<std::string> lines;
  for (int k = 1; k <= options.Files; ++k) {
    lines.push_back(std::string(options.Overhead ? "true" : "unzip -o -j -C -qq") + " '" + root + "/FILES/" +
                    ArchiveName(k) + "' FILE_ID.DIZ DESC.SDI -d '" + root + "/loop/' > /dev/null");
  }
  return lines;
}

// The floor: the archiver itself, started directly for each archive.
double TimeDirectLoop(const std::string& root, const BenchOptions& options) {
  std::string directory = root + "/loop/";
  fs::create_directories(directory);
  std::vector<std::vector<std::string>> runs;
  for (int k = 1; k <= options.Files; ++k) {
    std::string archive = root + "/FILES/" + ArchiveName(k);
    if (options.Overhead) runs.push_back({"true", archive});
    else runs.push_back({"unzip", "-o", "-j", "-C", "-qq", archive, "FILE_ID.DIZ", "DESC.SDI", "-d", directory});
  }
  double start = Now();
  for (const std::vector<std::string>& run : runs) Spawn(run);
  double seconds = Now() - start;
  if (!options.Overhead && !fs::exists(directory + "FILE_ID.DIZ")) Die("the direct loop extracted nothing");
  fs::remove_all(root + "/loop");
  return seconds;
}

double TimeLoop(const std::string& root, const std::vector<std::string>& lines, bool overhead) {
  fs::create_directories(root + "/loop");
  double start = Now();
  for (const std::string& line : lines) Spawn({"/bin/sh", "-c", line});
  double seconds = Now() - start;
  if (!overhead && !fs::exists(root + "/loop/FILE_ID.DIZ")) Die("the loop extracted nothing");
  fs::remove_all(root + "/loop");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "diz_bench";
  KeepBenchSmall();
  BenchOptions options = ParseArguments(argc, argv);
  if (options.BuiltIn && options.Overhead) Die("--builtin and --overhead do not go together");
  std::string root = MakeRoot(options.Common.BaseDir);
  BenchRoot = root;
  WriteBbs(root, options);
  // The run's private directory on the benchmark's own file system.
  fs::create_directories(root + "/tmp");
  Command zelk = bench::ZelkCommand(root, root + "/PROG/zelk", {"/D"});
  zelk.Env.push_back("TMPDIR=" + root + "/tmp");
  std::vector<std::string> lines = UnzipLines(root, options);

  double bestZelk = 1e30, bestDirect = 1e30, bestLoop = 1e30;
  long peakKb = 0;
  for (int r = 0; r < options.Common.Repeat; ++r) {
    WriteListing(root, options);
    ChildRun run = RunChecked(zelk, false, "zelk /D");
    if (!options.Overhead) CheckResult(root, options);
    bestZelk = std::min(bestZelk, run.Seconds);
    peakKb = std::max(peakKb, run.MaxRssKb);
    bestDirect = std::min(bestDirect, TimeDirectLoop(root, options));
    bestLoop = std::min(bestLoop, TimeLoop(root, lines, options.Overhead));
  }
  double files = options.Files;
  const char* archiver = options.Overhead ? " true" : "unzip";
  std::printf("files: %d, best of %d\n", options.Files, options.Common.Repeat);
  std::printf("zelk /D%s:%s%8.1f files/s  (%.3f s)\n", options.BuiltIn ? " (built-in reader)" : "",
              options.BuiltIn ? " " : "                ", files / bestZelk, bestZelk);
  std::printf("%s loop (direct):    %8.1f files/s  (%.3f s)\n", archiver, files / bestDirect, bestDirect);
  std::printf("%s loop (sh -c):     %8.1f files/s  (%.3f s)\n", archiver, files / bestLoop, bestLoop);
  std::printf("ratio zelk/direct:      %8.2f  (target: at most %s)\n", bestZelk / bestDirect,
              options.BuiltIn ? "0.3" : "1.3");
  std::printf("ratio zelk/sh loop:     %8.2f\n", bestZelk / bestLoop);
  if (options.BuiltIn) {
    std::printf("zelk per archive:       %8.3f ms (unzip: %.3f ms)\n", bestZelk * 1000 / files,
                bestDirect * 1000 / files);
  } else {
    std::printf("zelk's own cost:        %8.3f ms per archive over the direct loop\n",
                (bestZelk - bestDirect) * 1000 / files);
  }
  std::printf("zelk's peak RSS:        %8ld KB\n", peakKb);
  if (options.Common.Keep) {
    WriteListing(root, options);
    std::printf("kept: %s\n  %s\n", root.c_str(), ShellLine(zelk).c_str());
  } else {
    fs::remove_all(root);
  }
  return 0;
}
