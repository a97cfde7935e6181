// zelk-files convert: a list in another dialect, written out in the
// import's own form on standard output: each entry as its name and
// description, each further description line as a "|" line, in code page
// 437. Lines that name no file, characters that code page 437 lacks and
// what was guessed are named on standard error with their line numbers,
// never dropped without a word.
#pragma once

#include <string>

struct ConvertOptions {
  std::string From = "auto";      // a dialect name, or auto
  std::string Encoding = "auto";  // cp437, utf-8, latin1, or auto (UTF-8 when the whole list reads as it)
  std::string File;               // the list, a host path
  bool InPlace = false;           // the list itself is replaced, through a temporary, when nothing is left out
  bool SetTimes = false;          // the files beside the list get the dates of its date column
};

// Returns the exit code: 0, 1 when a line was left out or cut or a
// character replaced, or a file's time could not be set (the output is
// complete all the same), 2 when the list does not read or is standard
// output itself.
int RunConvert(const ConvertOptions& options);
