// ArchiveProblems: why descriptions could not be taken from archives,
// gathered over the whole run for its report: an archive type whose
// command cannot run on this host, and an extension of listed files that
// ARCHIVE.DAT has no entry for. Each problem is told once, with how many
// archives it kept from being read and their names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ArchiveProblemKind { CannotRun, NoEntry };

struct ArchiveName {
  uint16_t Position = 0;  // the area's 0-based position in FAREAS.DAT, as /#: takes it
  std::string Name;       // the listing name without its filler blanks, code page 437
};

struct ArchiveProblem {
  ArchiveProblemKind Kind = ArchiveProblemKind::NoEntry;
  std::string Extension;  // upper case, without the dot
  std::string Command;    // the configured command (CannotRun), code page 437
  std::string Reason;     // what went wrong with it: "not found (exit code 127)"
  int64_t Archives = 0;
  std::vector<ArchiveName> Names;
};

// Counts one archive for the problem of its kind and extension (the first
// of that pair keeps its command and reason); true when the problem is new
// to the run, which is then the time to tell it.
bool NoteArchiveProblem(std::vector<ArchiveProblem>& problems, const ArchiveProblem& problem,
                        const ArchiveName& archive);

// One line of text for the problem, code page 437, without its count.
std::string ArchiveProblemText(const ArchiveProblem& problem);
