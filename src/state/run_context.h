// RunContext: what the run hands to each area's pass. Start-up fills the
// command line's options, CONFIG.KS and ARCHIVE.DAT once, and the pass only
// reads them. The index, the archiver choices and the archive problems are
// the run's own too, kept across areas: the imports look up and append
// names through the one index, and the DIZ import keeps the choice made for
// each archive type and adds to the problems the report tells.
#pragma once

#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"
#include "bbsdata/file_index.h"
#include "state/archive_problems.h"
#include "state/archiver_choices.h"
#include "state/run_options.h"

struct RunContext {
  const RunOptions& Options;
  const ConfigRecord& Config;
  const ArchiverTableRecord& ArchiverTable;
  FileIndex& Index;
  ArchiverChoices& Choices;  // the archive types decided so far
  std::vector<ArchiveProblem>& ArchiveProblems;
};
