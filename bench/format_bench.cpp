// The description formatter on its own: a fixed set of lines formatted many
// times, timed per line and per character, beside the formatter as it stood
// before its speed-up (bench/format_reference.h), built the same way in the
// same program, so that one run gives both figures on the same machine.
//
//   format_bench [--rounds N] [--repeat N] [--only benchmark|prose]
//   format_bench --check N [--seed S]
//
// The sets: the maintenance benchmark's descriptions and extended lines
// (mixed case, colour codes, kept words like ZIP, DOS and KB), and plain
// lower-case prose. Each is timed --repeat times (default 7) over --rounds
// passes (default 200000); the median is printed. --only times one set
// (as for a count of instructions under callgrind).
//
// "in place" is FormatDescriptionInPlace on a copy of each line; "base
// instructions" the formatter as on a processor without a byte shuffle.
//
// --check formats N random lines (lengths up to 255, built from kept words,
// delimiters, versions, extensions, address marks and bytes above 127, with
// such characters in the text's room past its length) with the reference
// and every form of the formatter, and fails at the first line where they
// differ.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_bbs.h"
#include "format_reference.h"
#include "maint/formatter.h"

using namespace bench;

namespace {

struct BenchOptions {
  int Rounds = 200000;
  int Repeat = 7;
  long Check = 0;
  unsigned Seed = 1;
  std::string Only;  // empty: both sets
};

BenchOptions ParseArguments(int argc, char** argv) {
  BenchOptions options;
  for (int k = 1; k < argc; ++k) {
    std::string word = argv[k];
    if (word == "--rounds") options.Rounds = NumberArgument(argc, argv, k, 1, 100000000);
    else if (word == "--repeat") options.Repeat = NumberArgument(argc, argv, k, 1, 99);
    else if (word == "--check") options.Check = NumberArgument(argc, argv, k, 1, 2000000000);
    else if (word == "--seed") options.Seed = unsigned(NumberArgument(argc, argv, k, 0, 2000000000));
    else if (word == "--only" && k + 1 < argc && (std::string(argv[k + 1]) == "benchmark" || std::string(argv[k + 1]) == "prose"))
      options.Only = argv[++k];
    else Die("unknown argument %s (see the comment at the top of format_bench.cpp)", argv[k]);
  }
  return options;
}

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The lines the maintenance benchmark writes, with a few of its numbers,
// cut to the 45 characters their fields hold.
std::vector<CountedString> BenchmarkLines() {
  std::vector<CountedString> lines;
  for (int k : {7, 1234, 39990}) {
    for (const char* text : DescriptionTexts) lines.emplace_back(Line(text, k).substr(0, FileRecord::DescriptionCapacity));
    for (const char* text : ExtLineTexts) lines.emplace_back(Line(text, k).substr(0, ExtDescRecord::LineCapacity));
  }
  return lines;
}

std::vector<CountedString> ProseLines() {
  return {
      "a small program that checks your disks for",
      "errors and moves the files it finds to a new",
      "place where they can be read again by the",
      "editor. it keeps a list of what it has done",
      "and shows it on the screen when it ends, so",
      "that you can see which of the files were not",
      "the same as before. there is no limit on how",
      "many of them it can take in one run of it",
  };
}

using Formatter = CountedString (*)(const CountedString&);

// Seconds for rounds passes over the lines; the sum of the results' bytes
// keeps the calls from being left out.
double TimeOnce(Formatter format, const std::vector<CountedString>& lines, int rounds, unsigned& sink) {
  double start = Seconds();
  for (int r = 0; r < rounds; ++r) {
    for (const CountedString& line : lines) {
      CountedString result = format(line);
      sink += result.Length + uint8_t(result.Chars[0]);
    }
  }
  return Seconds() - start;
}

CountedString FormatWithBaseInstructions(const CountedString& line) {
  return FormatDescription(line, FormatterInstructions::Base);
}

CountedString FormatCopyInPlace(const CountedString& line) {
  CountedString copy = line;
  FormatDescriptionInPlace(copy);
  return copy;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void TimeSet(const char* name, const std::vector<CountedString>& lines, const BenchOptions& options) {
  size_t chars = 0;
  for (const CountedString& line : lines) chars += size_t(line.Size());
  unsigned sink = 0;
  std::vector<double> now, inPlace, base, before;
  // Alternated, so that all meet the same load of a shared machine.
  for (int k = 0; k < options.Repeat; ++k) {
    now.push_back(TimeOnce(FormatDescription, lines, options.Rounds, sink));
    inPlace.push_back(TimeOnce(FormatCopyInPlace, lines, options.Rounds, sink));
    base.push_back(TimeOnce(FormatWithBaseInstructions, lines, options.Rounds, sink));
    before.push_back(TimeOnce(format_reference::ReferenceFormat, lines, options.Rounds, sink));
  }
  double calls = double(options.Rounds) * double(lines.size());
  double charsPerLine = double(chars) / double(lines.size());
  std::printf("%-10s %3zu lines, %4.1f chars a line\n", name, lines.size(), charsPerLine);
  auto show = [&](const char* what, const std::vector<double>& times) {
    double perLine = Median(times) / calls * 1e9;
    std::printf("  %-26s %6.1f ns a line  %5.2f ns a char\n", what, perLine, perLine / charsPerLine);
    return perLine;
  };
  double perLine = show("formatter:", now);
  show("in place (on a copy):", inPlace);
  show("base x86-64 instructions:", base);
  double perLineBefore = show("reference:", before);
  std::printf("  reference/formatter: %.2f   (checksum %u)\n", perLineBefore / perLine, sink);
}

// ---------------------------------------------------------------- the random corpus

// Pieces that sit near the rules' edges, in both cases.
const std::vector<std::string> Pieces = {
    "zip",  "ZIP",    "bbs",    "cd",  "cd-rom", "ms-dos", "os/2", "d/l",   "file_id.diz", "gif", "jpeg", "s3m", "new!",
    "(new)", "[new]", "*new*", "<new>", "<asp>", "pc",    "pcx",  "com",   "comm",        "v",   "v2",   "V1.0", ".txt",
    ".ZIP", ".ab",    "x",      "Word", "door",  "386sx", " ",    " ",     "  ",          "'",   " '",   ",",    ".",
    "-",    "_",      ":",      "/",   "\\",     "(",      ")",    "[",     "]",           "{",   "<",    ">",    "&",
    "\"",   "*",      "!",      "@",   "://",    "www.",   "WWW.", "http",  "mail",        "a@b", "\x82", "\xE1", "1",
    "9",    "e",      "s",      "w",   "ra",     "mod",    "|14",  "kb",    "arj",         "lzh", "dos",  "\xFF", "\x01",
    "file", "THE",    "ascii",  "uc2", "u/l",    "xxx",    "rg",   "ks",    "w.",          "ww",  "@.",   "a:",   "'t"};

std::string PieceLine(std::mt19937& random) {
  std::uniform_int_distribution<size_t> pick(0, Pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 30);
  std::string line;
  for (int n = count(random); n > 0; --n) line += Pieces[pick(random)];
  return line;
}

// Any bytes, most of them from the characters the rules look at.
std::string ByteLine(std::mt19937& random) {
  static const std::string common = " .-[({*/\\<>&\":_',@wWvV0123456789aAzZ!)}]";
  std::uniform_int_distribution<int> length(0, 60), coin(0, 3), byte(0, 255);
  std::uniform_int_distribution<size_t> pick(0, common.size() - 1);
  std::string line;
  for (int n = length(random); n > 0; --n) line += coin(random) == 0 ? char(byte(random)) : common[pick(random)];
  return line;
}

std::string RandomLine(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 3), tail(0, 3);
  std::string line = kind(random) == 0 ? ByteLine(random) : PieceLine(random);
  if (tail(random) == 0) line += std::string(size_t(tail(random)), ' ');  // trailing blanks
  if (line.size() > 255) line.resize(255);
  return line;
}

int CheckCorpus(const BenchOptions& options) {
  std::mt19937 random(options.Seed);
  for (long n = 0; n < options.Check; ++n) {
    CountedString line(RandomLine(random));
    // The bytes past the length are whatever an earlier text left there:
    // here the characters that would start a rule or an address.
    for (int k = line.Size(); k < CountedString::Capacity; ++k) line.Chars[k] = "@:/' wW.vZ"[(n + k) % 10];
    CountedString got = FormatDescription(line), want = format_reference::ReferenceFormat(line);
    CountedString base = FormatDescription(line, FormatterInstructions::Base), inPlace = line;
    CountedString narrow = FormatDescription(line, FormatterInstructions::ByteShuffle);
    bool changed = FormatDescriptionInPlace(inPlace);
    if (got != want || base != want || narrow != want || inPlace != want || changed != (want != line)) {
      std::printf("line %ld differs: «%s»\n  formatter «%s», base instructions «%s», sixteen a step «%s»,\n"
                  "  in place «%s» (%s)\n  reference «%s»\n",
                  n, line.Str().c_str(), got.Str().c_str(), base.Str().c_str(), narrow.Str().c_str(),
                  inPlace.Str().c_str(), changed ? "changed" : "unchanged", want.Str().c_str());
      return 1;
    }
  }
  std::printf("%ld random lines (seed %u): the formatter and the reference agree on every one\n", options.Check,
              options.Seed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BenchName = "format_bench";
  BenchOptions options = ParseArguments(argc, argv);
  if (options.Check > 0) return CheckCorpus(options);
  if (options.Only != "prose") TimeSet("benchmark", BenchmarkLines(), options);
  if (options.Only != "benchmark") TimeSet("prose", ProseLines(), options);
  return 0;
}
