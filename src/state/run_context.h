// RunContext: the run's settings as the per-area pass sees them, read-only.
// Start-up fills the command line's options, CONFIG.KS and ARCHIVE.DAT once;
// the area loop hands this view of them to each area's pass, so that the
// pass and what it calls read them from here and never change them.
#pragma once

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"
#include "state/run_options.h"

struct RunContext {
  const RunOptions& Options;
  const ConfigRecord& Config;
  const ArchiverTableRecord& ArchiverTable;
};
