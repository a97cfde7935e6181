// ArchiverChoices: what takes the description files out of each archive
// type of ARCHIVE.DAT on this host, decided at the type's first archive in
// the run (import/archiver_choice.h decides) and kept by the run for the
// rest of it: the program search looks at the disk, and its answer stands
// for the whole run.
#pragma once

#include <string>

#include "bbsdata/archive_table.h"
#include "state/run_options.h"
#include "util/counted_string.h"

enum class ArchiverUse { BuiltIn, Command };

struct ArchiverChoice {
  ArchiverUse Use = ArchiverUse::Command;
  std::string Program;       // the program part of the command, as written
  bool ProgramHere = true;   // it names a program this host can start
  bool ReaderReads = false;  // the built-in reader reads the entry's type
};

// The choice for one entry, with the mode and the entry's texts it was made
// for: an entry that reads differently is decided again.
struct KnownChoice {
  bool Made = false;
  ArchiverMode Mode = ArchiverMode::Auto;
  CountedString Command, Extension;
  ArchiverChoice Choice;
};

struct ArchiverChoices {
  KnownChoice Entries[ArchiverTableRecord::EntryCount + 1];  // by entry number, 1 to 10
};
