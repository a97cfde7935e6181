// The command line: its words, the requests for help or the version, and
// the options they set in RunOptions.
#pragma once

#include <vector>

#include "state/run_options.h"
#include "util/counted_string.h"

// The words of the command line, split at blanks and control characters as
// DOS splits them (quotes mean nothing).
std::vector<CountedString> CommandLineWords(int argc, char** argv);
// What a Linux user types to learn about a program: "/?", "-?", "-h" or
// "--help" anywhere on the line asks for the help screen, "--version" for
// the version line.
enum class InfoRequest { None, Help, Version };
InfoRequest RequestedInfo(const std::vector<CountedString>& words);
// Applies the words left to right; no word at all is a fatal error.
void ParseCommandLine(const std::vector<CountedString>& words);
