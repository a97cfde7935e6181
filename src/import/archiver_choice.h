// What takes the description files out of an archive type on this host:
// the built-in reader (host/archive_reader.h) or the command ARCHIVE.DAT
// gives for it. A BBS keeps DOS commands there (PKUNZIP, ARJ.EXE), which it
// needs under its own emulator and which do not run here: for such a type
// the built-in reader is used, where it reads the type.
#pragma once

#include <string>
#include <string_view>

#include "bbsdata/archive_table.h"
#include "state/archiver_choices.h"
#include "state/run_options.h"

// The choice for entry k of the table (1 to 10) under the mode. With Auto
// the built-in reader is used when the command's program is not on the
// host and the reader reads the type; with BuiltIn whenever it reads the
// type; with Commands never. A type the reader cannot read (ARJ) keeps its
// command in every mode.
ArchiverChoice ChooseArchiver(const ArchiverTableRecord& table, int k, ArchiverMode mode);

// Whether the program part of a command names a program this host can
// start, looked for as a child program is (the .EXE, .COM and .BAT search,
// then the PATH). A part the shell reads itself (a builtin, a quote, a
// placeholder, other shell syntax) is left to the shell and counts as
// there; an empty command names nothing.
bool CommandProgramHere(const std::string& program);

// The mode a --archivers= word names ("auto", "builtin", "commands", any
// letter case); false for any other word.
bool ParseArchiverMode(std::string_view word, ArchiverMode& mode);

// What the choice means, in a few words for the operator:
// "built-in reader (PKUNZIP is not on this host)".
std::string ChoiceText(const ArchiverChoice& choice, ArchiverMode mode);
