/*
 * Turns the program's arguments into words, and the words into settings in two families.
 * SplitCommandLine makes the words; ReadLongOptions picks out those that start with "--", and
 * DosWords keeps the rest in the form that RequestedInfo and ParseCommandLine take.
 * ParseCommandLine hands each word to ApplyOption, which chooses a helper by the word's length and
 * first letters and writes to the caller's RunOptions. An unrecognised DOS-style word is passed
 * over silently, while the first bad long one is kept for UnknownOptionMessage.
 */
#include "run/command_line.h"

#include <cstring>

#include "bbsdata/bbs_directory.h"
#include "import/archiver_choice.h"
#include "run/fatal_error.h"
#include "util/text.h"

namespace {

// The cast matters where char is signed: without it bytes from 128 up would be negative and would
// split words at accented letters.
bool IsSeparator(char ch) { return static_cast<uint8_t>(ch) <= ' '; }

bool IsLongOption(std::string_view word) { return word.starts_with("--"); }

// Options of exactly two characters are decided by their letter alone.
void ApplyShortOption(RunOptions& options, uint8_t letter) {
  // The letter arrives in upper case from ApplyOption, so "/s" and "/S" are the same here.
  switch (letter) {
    case 'D':
      options.ReimportDiz = true;
      break;
    case 'E':
      options.PackExtended = true;
      break;
    case 'F':
      options.FormatDescriptions = true;
      break;
    case 'I':
      options.ImportFilesBbs = true;
      break;
    case 'R':
      options.SkipCdRom = false;
      break;
    case 'S':
      options.SortFiles = true;
      break;
    default:
      break;
  }
}

// The two-letter names of longer options, compared whole.
bool ApplyNamedOption(RunOptions& options, std::string_view name) {
  struct Named {
    const char* Name;
    bool* Field;
    bool Value;
  };
  // Built anew on each call because the entries point into the options passed in. IK is the one
  // entry that clears its field.
  const Named table[] = {
      {"ID", &options.ImportDiz, true},   {"IK", &options.DeleteFilesBbs, false}, {"IM", &options.ImportMissing, true},
      {"CS", &options.CheckSizes, true},  {"CD", &options.CheckDates, true},      {"CO", &options.CheckOffline, true},
      {"CP", &options.CheckPoints, true}, {"CR", &options.StripColours, true},    {"DU", &options.CapFirstLine, true},
  };
  for (const Named& entry : table) {
    if (name == entry.Name) {
      *entry.Field = entry.Value;
      return true;
    }
  }
  return false;
}

// "/S:n,x": six characters exactly; n picks the field, x the order.
void ApplySortOption(RunOptions& options, const CountedString& option) {
  // "/S:2,-" sorts by field 2, descending. A field outside 0 to 3 or another order character keeps
  // the earlier setting, yet sorting is still turned on; any other length changes nothing.
  if (option.Size() != 6) return;
  options.SortFiles = true;
  uint8_t field = option.At(4);
  if (field >= '0' && field <= '3') options.SortField = static_cast<uint8_t>(field - '0');
  if (option.At(6) == '+') options.SortDescending = false;
  if (option.At(6) == '-') options.SortDescending = true;
}

void ApplyDirectoryOption(RunOptions& options, const CountedString& option) {
  CountedString directory = BbsDirectoryOption(option.Sub(4, 255));
  options.GivenDirectory = directory;
  // An empty result leaves the directory that was set before in force.
  if (!directory.Empty()) options.BbsDirectory = directory;
}

// "/#:x-x": either number may be left out or malformed, which keeps its
// field. A number keeps its low 16 bits, so an end of -1 means all areas.
void ApplyRangeOption(RunOptions& options, const CountedString& option) {
  // Positions count from 1, and the search starts just after the colon. In "/#:2--1" the dash is
  // found at 5, so the first number is "2" and the last "-1", stored as 65535.
  int dash = option.Find("-", 4);
  if (option.Size() < 6 || dash == 0) return;
  int32_t first = 0, last = 0;
  if (ParseInteger(option.Sub(4, dash - 4), first)) options.FirstArea = static_cast<uint16_t>(first);
  if (ParseInteger(option.Sub(dash + 1, 255), last)) options.LastArea = static_cast<uint16_t>(last);
}

void ApplyOption(RunOptions& options, const CountedString& typed) {
  CountedString option = UpperCase(typed);
  if (option.Size() < 2 || (option.At(1) != '-' && option.At(1) != '/')) return;
  if (option.Size() == 2) return ApplyShortOption(options, option.At(2));
  // Whole names are tried before prefixes. At counts from 1 but the view from 0, so substr(1)
  // drops just the switch character.
  if (ApplyNamedOption(options, option.View().substr(1))) return;
  std::string_view head = option.View().substr(1, 2);
  if (head == "S:") return ApplySortOption(options, option);
  if (head == "U:" && option.Size() >= 4) {
    // Taken from the word as typed, since option is in upper case. Blanks would have split the
    // word, so underscores stand for them.
    options.UploaderName = ReplaceChar(typed.Sub(4, 255), '_', ' ');
  } else if (head == "P:" && option.Size() >= 4) {
    ApplyDirectoryOption(options, option);
  } else if (head == "#:") {
    ApplyRangeOption(options, option);
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(int argc, char** argv) {
  std::vector<std::string> words;
  for (int a = 1; a < argc; ++a) {
    std::string_view arg(argv[a]);
    // A long option is one argument whole, so that --report=FILE may name
    // a host file with blanks in its name.
    if (IsLongOption(arg)) {
      words.emplace_back(arg);
      continue;
    }
    size_t i = 0;
    while (i < arg.size()) {
      while (i < arg.size() && IsSeparator(arg[i])) ++i;
      size_t start = i;
      while (i < arg.size() && !IsSeparator(arg[i])) ++i;
      // Trailing separators leave i equal to start, which must not add an empty word.
      if (i > start) words.emplace_back(arg.substr(start, i - start));
    }
  }
  return words;
}

LongOptions ReadLongOptions(const std::vector<std::string>& words) {
  LongOptions options;
  for (const std::string& word : words) {
    if (!IsLongOption(word)) continue;
    std::string name = UpperAscii(word.substr(0, word.find('=')));
    std::string value = word.find('=') == std::string::npos ? std::string() : word.substr(word.find('=') + 1);
    // Switches take no value: "--quiet=1" is not plain, so it ends up in Unknown.
    bool plain = word.find('=') == std::string::npos;
    if (name == "--HELP" && plain) {
      options.Help = true;
    } else if (name == "--VERSION" && plain) {
      options.Version = true;
    } else if (name == "--DRY-RUN" && plain) {
      options.DryRun = true;
    } else if (name == "--QUIET" && plain) {
      options.Quiet = true;
    } else if (name == "--REPORT" && !value.empty()) {
      options.ReportFile = value;
    } else if (name == "--ARCHIVERS" && ParseArchiverMode(value, options.Archivers)) {
    } else if (options.Unknown.empty()) {
      // Reached also by a known name with a bad value. ParseArchiverMode stores the mode itself
      // when it succeeds, which is why its branch above is empty.
      options.Unknown = word;
    }
  }
  return options;
}

std::string UnknownOptionMessage(const std::string& word) {
  std::string upper = UpperAscii(word);
  // The name was recognised, so only a missing value can have brought the word here.
  if (upper == "--REPORT" || upper == "--REPORT=") {
    return "zelk: " + word + ": the report needs a file, as in --report=FILE\n";
  }
  if (upper.starts_with("--ARCHIVERS")) {
    return "zelk: " + word + ": the archivers are --archivers=auto, --archivers=builtin or --archivers=commands\n";
  }
  return "zelk: unknown option " + word +
         " (the long options are --dry-run, --quiet, --report=FILE, --archivers=auto|builtin|commands, --help and "
         "--version)\n";
}

std::string DryRunRefusal(int err) {
  return std::string("zelk: --dry-run: no private copy can be made in $TMPDIR (else /tmp): ") + std::strerror(err) +
         "\n";
}

std::vector<CountedString> DosWords(const std::vector<std::string>& words) {
  std::vector<CountedString> dosWords;
  for (const std::string& word : words) {
    if (!IsLongOption(word)) dosWords.emplace_back(word);
  }
  return dosWords;
}

InfoRequest RequestedInfo(const std::vector<CountedString>& dosWords, const LongOptions& longOptions) {
  // Help wins over the version when both are asked for.
  if (longOptions.Help) return InfoRequest::Help;
  for (const CountedString& word : dosWords) {
    CountedString upper = UpperCase(word);
    if (upper == "/?" || upper == "-?" || upper == "-H") return InfoRequest::Help;
  }
  return longOptions.Version ? InfoRequest::Version : InfoRequest::None;
}

void ParseCommandLine(const std::vector<CountedString>& words, RunOptions& options) {
  if (words.empty()) FatalError(FatalMessage("Invalid number of command line parameters"));
  // Later words override earlier ones that set the same field.
  for (const CountedString& word : words) ApplyOption(options, word);
}
