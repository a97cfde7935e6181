/*
 * Keeps one entry per pair of kind and extension, found by a linear search, and words an entry as
 * one line of text.
 */
#include "state/archive_problems.h"

bool NoteArchiveProblem(std::vector<ArchiveProblem>& problems, const ArchiveProblem& problem,
                        const ArchiveName& archive) {
  for (ArchiveProblem& known : problems) {
    if (known.Kind != problem.Kind || known.Extension != problem.Extension) continue;
    ++known.Archives;
    known.Names.push_back(archive);
    return false;
  }
  // Whatever count and names the caller's problem carries are replaced, so a new entry starts with
  // exactly this one archive.
  ArchiveProblem added = problem;
  added.Archives = 1;
  added.Names = {archive};
  problems.push_back(std::move(added));
  return true;
}

std::string ArchiveProblemText(const ArchiveProblem& problem) {
  if (problem.Kind == ArchiveProblemKind::NoEntry) {
    return "." + problem.Extension + ": ARCHIVE.DAT has no entry for this extension; no description was read";
  }
  return "." + problem.Extension + ": the command \"" + problem.Command + "\" cannot run on this host (" +
         problem.Reason + "); no description was read";
}
