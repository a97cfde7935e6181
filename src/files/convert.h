// zelk-files convert: a list in another dialect, written out in the
// import's own form on standard output: each entry as its name and
// description, each further description line as a "|" line. Lines that
// name no file are named on standard error with their numbers, never
// dropped without a word.
#pragma once

#include <string>

struct ConvertOptions {
  std::string From = "auto";  // a dialect name, or auto
  std::string File;           // the list, a host path
};

// Returns the exit code: 0, 1 when a line was left out (the output is
// complete all the same), 2 when the list does not read.
int RunConvert(const ConvertOptions& options);
