// Import benchmark: a BBS whose FILES.IDX holds 32,000 sorted names and
// 200,000 more in its tail, as a large BBS has, and 20 areas whose
// FILES.BBS lists offer 2,000 new entries, a tenth of them names the index
// already holds. It times zelk /I on it, and beside it a loop that makes
// only the file calls each entry needs (the floor), and a few lookups by
// the plain record-by-record reading of the index, for comparison. Every
// run's result is checked before its time counts.
//
//   import_bench [--areas N] [--entries N] [--sorted N] [--tail N]
//                [--repeat N] [--dir DIR] [--zelk PATH] [--keep] [--ik]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbsdata/config.h"
#include "bbsdata/file_index.h"
#include "bench_bbs.h"

using namespace bench;
using bbswriter::BlankFilled;

namespace {

struct BenchOptions {
  int Areas = 20;
  int Entries = 2000;  // over all areas
  int Sorted = 32000;  // SortedRecords of the header, near the most a 16-bit count allows
  int Tail = 200000;
  bool KeepLists = false;  // zelk /I /IK: no list deleted, so nothing flushed before
  CommonOptions Common;
};

BenchOptions ParseArguments(int argc, char** argv) {
  BenchOptions options;
  for (int k = 1; k < argc; ++k) {
    if (CommonArgument(argc, argv, k, options.Common)) continue;
    std::string word = argv[k];
    if (word == "--areas") options.Areas = NumberArgument(argc, argv, k, 1, 999);
    else if (word == "--entries") options.Entries = NumberArgument(argc, argv, k, 1, 999999);
    else if (word == "--sorted") options.Sorted = NumberArgument(argc, argv, k, 1, 32767);
    else if (word == "--tail") options.Tail = NumberArgument(argc, argv, k, 0, 9999999);
    else if (word == "--ik") options.KeepLists = true;
    else Die("unknown argument %s (see the comment at the top of import_bench.cpp)", argv[k]);
  }
  if (options.Entries < options.Areas) Die("--entries must be at least --areas");
  return options;
}

// ---------------------------------------------------------------- the BBS

// Names in the index: S0000001.ZIP ... in the sorted part, T0000001.ZIP
// ... in the tail; new entries are N, the area and the entry's number.
std::string SortedName(int k) { return Printf("S%07d.ZIP", k); }
std::string TailName(int k) { return Printf("T%07d.ZIP", k); }

struct Entry {
  std::string Name;  // as the list writes it, upper case
  bool Duplicate = false;
};

int PerArea(const BenchOptions& o, int a) { return o.Entries / o.Areas + (a < o.Entries % o.Areas ? 1 : 0); }

// Every tenth entry is a duplicate, by turns from the sorted part and the tail.
std::vector<Entry> EntriesOf(const BenchOptions& o, int a) {
  std::vector<Entry> entries;
  for (int j = 0; j < PerArea(o, a); ++j) {
    int serial = a * 100000 + j;
    if (j % 10 == 9) {
      bool fromTail = (j / 10) % 2 == 1 && o.Tail > 0;
      entries.push_back({fromTail ? TailName(1 + serial % o.Tail) : SortedName(1 + serial % (o.Sorted - 1)), true});
    } else {
      entries.push_back({Printf("N%03d%04d.ZIP", a, j), false});
    }
  }
  return entries;
}

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string IndexPath(const std::string& root) { return root + "/BBS/FILES.IDX"; }
std::string ListPath(const std::string& root, int a) {
  return root + "/" + FileDirectory(BbsShape{}, a) + "/FILES.BBS";
}

void WriteIndexFile(const std::string& root, const BenchOptions& o) {
  std::vector<bbswriter::IndexName> names;
  for (int k = 1; k < o.Sorted; ++k) names.push_back({SortedName(k), static_cast<int16_t>(k % 50)});
  for (int k = 1; k <= o.Tail; ++k) names.push_back({TailName(k), static_cast<int16_t>(k % 50)});
  WriteRecords(IndexPath(root), bbswriter::MakeIndex(static_cast<int16_t>(o.Sorted), names));
}

// The files the lists name, in lower case on disk, made once.
void WriteEntryFiles(const std::string& root, const BenchOptions& o) {
  std::string content(1500, 'z');
  for (int a = 0; a < o.Areas; ++a) {
    std::string directory = root + "/" + FileDirectory(BbsShape{}, a);
    fs::create_directories(directory);
    for (const Entry& e : EntriesOf(o, a)) WriteWhole(directory + "/" + Lower(e.Name), content.data(), content.size());
  }
}

// Empty listings, the index as it was, and the lists: before every run,
// each a new file (a file emptied and written again is flushed by some file
// systems when it is closed, which would slow the run that follows).
void WriteFreshState(const std::string& root, const BenchOptions& o) {
  ::unlink(IndexPath(root).c_str());
  WriteIndexFile(root, o);
  for (int a = 0; a < o.Areas; ++a) {
    std::string base = root + "/BBS/" + ListingName(a);
    for (const std::string& path : {base + ".FB", base + ".FBE", ListPath(root, a)}) ::unlink(path.c_str());
    WriteWhole(base + ".FB", "", 0);
    WriteWhole(base + ".FBE", "", 0);
    std::string list;
    for (const Entry& e : EntriesOf(o, a)) {
      list += e.Name + " Description of " + e.Name + "\r\n|  first extended line\r\n|  second one\r\n";
    }
    WriteWhole(ListPath(root, a), list.data(), list.size());
  }
}

// What the import must leave: every new entry once, in list order, with
// its block; no duplicate; every new name appended to the index; no list.
void CheckImport(const std::string& root, const BenchOptions& o, const char* who, bool listsKept = false) {
  std::vector<uint8_t> index = ReadWhole(IndexPath(root));
  size_t appended = index.size() / IndexRecord::Size - size_t(o.Sorted) - size_t(o.Tail);
  size_t expected = 0;
  for (int a = 0; a < o.Areas; ++a) {
    std::string base = root + "/BBS/" + ListingName(a);
    std::vector<uint8_t> listing = ReadWhole(base + ".FB");
    std::vector<uint8_t> ext = ReadWhole(base + ".FBE");
    size_t i = 0;
    for (const Entry& e : EntriesOf(o, a)) {
      if (e.Duplicate) continue;
      if ((i + 1) * FileRecord::Size > listing.size()) Die("%s: area %d: entry %s missing", who, a + 1, e.Name.c_str());
      FileRecord record = RecordAt<FileRecord>(listing, int64_t(i));
      if (record.Name().Str() != BlankFilled(e.Name) || record.FileSize() != 1500 || record.Flags() != 0x0C) {
        Die("%s: area %d: record %zu is not %s", who, a + 1, i, e.Name.c_str());
      }
      int32_t s = record.ExtDescStart();
      if (s < 0 || size_t(s + 1) * ExtDescRecord::Size > ext.size() ||
          RecordAt<ExtDescRecord>(ext, s).Line(2).Str() != "second one") {
        Die("%s: area %d: record %zu has no block", who, a + 1, i);
      }
      ++i;
    }
    if (listing.size() != i * FileRecord::Size)
      Die("%s: area %d: %zu records, %zu expected", who, a + 1, listing.size() / FileRecord::Size, i);
    if (fs::exists(ListPath(root, a)) != listsKept)
      Die("%s: area %d: the list was %sdeleted", who, a + 1, listsKept ? "" : "not ");
    expected += i;
  }
  if (appended != expected) Die("%s: %zu names appended to the index, %zu expected", who, appended, expected);
}

// ---------------------------------------------------------------- the loop

int OpenOrDie(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags, 0644);
  Check(fd >= 0, "cannot open", path.c_str());
  return fd;
}

// The index opened and closed around a lookup, as the program does, with
// what was read of it kept: one open, fstat and close.
void LoopLookup(const std::string& indexPath) {
  int fd = OpenOrDie(indexPath, O_RDWR);
  struct stat st;
  Check(::fstat(fd, &st) == 0, "cannot stat", indexPath.c_str());
  Check(::close(fd) == 0, "cannot close", indexPath.c_str());
}

// The file calls of one area: the list read; per entry the existence
// test, the lookup, the file's open, fstat and close, then for a new one
// the block, the record and the index entry appended; the list deleted.
void LoopOverArea(const std::string& root, const BenchOptions& o, int a) {
  std::string base = root + "/BBS/" + ListingName(a);
  std::string directory = root + "/" + FileDirectory(BbsShape{}, a) + "/";
  std::string indexPath = IndexPath(root);
  int listing = OpenOrDie(base + ".FB", O_RDWR | O_APPEND);
  int ext = OpenOrDie(base + ".FBE", O_RDWR | O_APPEND);
  int list = OpenOrDie(ListPath(root, a), O_RDONLY);
  char buffer[16384];
  while (::read(list, buffer, sizeof buffer) > 0) {
  }
  Check(::close(list) == 0, "cannot close", "list");
  FileRecord record;
  ExtDescRecord block;
  block.SetLine(2, "second one");
  int32_t blocks = 0;
  for (const Entry& e : EntriesOf(o, a)) {
    std::string path = directory + Lower(e.Name);
    struct stat st;
    Check(::stat(path.c_str(), &st) == 0, "cannot stat", path.c_str());
    LoopLookup(indexPath);
    if (e.Duplicate) continue;
    int fd = OpenOrDie(path, O_RDWR);
    Check(::fstat(fd, &st) == 0 && ::close(fd) == 0, "cannot stat", path.c_str());
    record.SetName(BlankFilled(e.Name));
    record.SetFileSize(static_cast<int32_t>(st.st_size));
    record.SetFlags(0x0C);
    record.SetExtDescStart(blocks++);
    Check(::write(ext, block.Bytes.data(), ExtDescRecord::Size) == ExtDescRecord::Size, "cannot write", "ext");
    Check(::write(listing, record.Bytes.data(), FileRecord::Size) == FileRecord::Size, "cannot write", "listing");
    int index = OpenOrDie(indexPath, O_RDWR | O_APPEND);
    Check(::fstat(index, &st) == 0, "cannot stat", indexPath.c_str());
    IndexRecord entry;
    entry.SetName(BlankFilled(e.Name));
    entry.SetArea(static_cast<int16_t>(a));
    Check(::write(index, entry.Bytes.data(), IndexRecord::Size) == IndexRecord::Size, "cannot write",
          indexPath.c_str());
    Check(::close(index) == 0, "cannot close", indexPath.c_str());
  }
  Check(::close(listing) == 0 && ::close(ext) == 0, "cannot close", base.c_str());
  Check(::unlink(ListPath(root, a).c_str()) == 0, "cannot delete", "list");
}

double TimeLoop(const std::string& root, const BenchOptions& o) {
  WriteFreshState(root, o);
  double start = Now();
  for (int a = 0; a < o.Areas; ++a) LoopOverArea(root, o, a);
  double seconds = Now() - start;
  CheckImport(root, o, "loop");
  return seconds;
}

// ---------------------------------------------------------------- plain reading

// Milliseconds a lookup takes by the plain record-by-record reading of the
// whole index (a name that is not there, so the whole tail is read).
double PlainLookupMillis(const std::string& root) {
  ::setenv("ZELK_DRIVE_C", root.c_str(), 1);
  FileIndex index;
  index.Path = ::IndexPath(CountedString("C:\\BBS\\"));  // bbsdata's name, not the host path above
  const int lookups = 10;
  double start = Now();
  for (int k = 0; k < lookups; ++k) {
    OpenIndex(index);
    if (LookupNameUncached(index, Printf("X%07d.ZIP", k))) Die("plain lookup found a name that is not there");
    CloseIndex(index);
  }
  return (Now() - start) * 1000.0 / lookups;
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "import_bench";
  KeepBenchSmall();
  BenchOptions o = ParseArguments(argc, argv);
  if (::access(o.Common.Zelk.c_str(), X_OK) != 0)
    Die("no program at %s (build the zelk target)", o.Common.Zelk.c_str());
  std::string root = MakeRoot(o.Common.BaseDir);
  BenchRoot = root;
  BbsShape shape;
  shape.Areas = o.Areas;
  shape.Records = 0;
  WriteBbsFiles(root, shape);
  WriteEntryFiles(root, o);
  int duplicates = 0;
  for (int a = 0; a < o.Areas; ++a) {
    for (const Entry& e : EntriesOf(o, a)) duplicates += e.Duplicate ? 1 : 0;
  }
  std::printf("index: %d sorted + %d tail records (%.1f MB); %d entries in %d areas, %d of them duplicates\n", o.Sorted,
              o.Tail, double(o.Sorted + o.Tail) * IndexRecord::Size / 1048576.0, o.Entries, o.Areas, duplicates);
  Command command = ZelkCommand(root, o.Common.Zelk,
                                o.KeepLists ? std::vector<std::string>{"/I", "/IK"} : std::vector<std::string>{"/I"});
  double best = 1e30, loop = 1e30;
  long peakKb = 0;
  for (int r = 1; r <= o.Common.Repeat; ++r) {
    WriteFreshState(root, o);
    ChildRun run = RunChecked(command, false, "zelk /I");
    CheckImport(root, o, "zelk /I", o.KeepLists);
    best = std::min(best, run.Seconds);
    peakKb = std::max(peakKb, run.MaxRssKb);
    double looped = TimeLoop(root, o);
    loop = std::min(loop, looped);
    std::printf("run %d: zelk /I %.3f s (%.2f MB); loop %.3f s\n", r, run.Seconds, Megabytes(run.MaxRssKb), looped);
    std::fflush(stdout);
  }
  long baselineKb = BaselineRssKb(root);
  WriteFreshState(root, o);
  double plainMs = PlainLookupMillis(root);
  double rate = o.Entries / best;
  std::printf("\nentries checked: %d, best of %d\n", o.Entries, o.Common.Repeat);
  std::printf("zelk /I             %9.3f s  %10.0f entries/s  (target 3000 or more: %s)\n", best, rate,
              rate >= 3000 ? "met" : "MISSED");
  std::printf("loop                %9.3f s  %10.0f entries/s\n", loop, o.Entries / loop);
  std::printf("ratio zelk/loop:    %6.2f\n", best / loop);
  std::printf("zelk peak RSS:      %6.2f MB (target under 16 MB: %s)\n", Megabytes(peakKb),
              Megabytes(peakKb) < 16.0 ? "met" : "MISSED");
  std::printf("  (a child started the same way running /bin/true peaks at %.2f MB)\n", Megabytes(baselineKb));
  std::printf("plain reading of the index: %.2f ms a lookup of a missing name (%.0f lookups/s at most)\n", plainMs,
              1000.0 / plainMs);
  if (o.Common.Keep) {
    WriteFreshState(root, o);
    std::printf("\nthe BBS is kept in %s; the run:\n%s\n", root.c_str(), ShellLine(command).c_str());
  } else {
    fs::remove_all(root);
  }
  return 0;
}
