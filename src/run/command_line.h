// The command line: its words, the requests for help or the version, and
// the options they set in RunOptions.
#pragma once

#include <string>
#include <vector>

#include "state/run_options.h"
#include "util/counted_string.h"

// The words of the command line, split at blanks and control characters as
// DOS splits them (quotes mean nothing), whole however long; an argument
// that starts with "--" is one word whole.
std::vector<std::string> SplitCommandLine(int argc, char** argv);

// The options of a Linux program, which may stand anywhere among the
// DOS-style ones: every word that starts with "--". Their names are
// compared without regard to letter case, as the DOS-style options are.
struct LongOptions {
  bool Help = false;                            // --help
  bool Version = false;                         // --version
  bool DryRun = false;                          // --dry-run: the run as asked, with nothing on disk changed
  bool Quiet = false;                           // --quiet: no run report on standard error
  std::string ReportFile;                       // --report=FILE: the run report as JSON, a host path
  ArchiverMode Archivers = ArchiverMode::Auto;  // --archivers=auto|builtin|commands
  std::string Unknown;                          // the first "--" word that is none of these, or malformed
};
LongOptions ReadLongOptions(const std::vector<std::string>& words);
// The one line that refuses the word LongOptions::Unknown names.
std::string UnknownOptionMessage(const std::string& word);
// The one line that refuses a dry run whose copies cannot be made (errno err).
std::string DryRunRefusal(int err);

// The DOS-style words: every word but the long options, each kept to 255
// characters.
std::vector<CountedString> DosWords(const std::vector<std::string>& words);

// What a Linux user types to learn about a program: "/?", "-?", "-h" or
// --help anywhere on the line asks for the help screen, --version for the
// version line.
enum class InfoRequest { None, Help, Version };
InfoRequest RequestedInfo(const std::vector<CountedString>& dosWords, const LongOptions& longOptions);
// Applies the words left to right; no word at all is a fatal error.
void ParseCommandLine(const std::vector<CountedString>& words, RunOptions& options);
