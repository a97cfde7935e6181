#pragma once

#include "bbsdata/area_files.h"
#include "state/area_outcome.h"
#include "state/run_context.h"

// Everything the options ask for in the area, in one walk over its
// listing. Entered with both of its files open; returns with both closed.
// What the pass changed is counted by kind in outcome as it is done (the
// area's number and names are the caller's to fill).
void ProcessArea(const RunContext& run, AreaFiles& files, AreaOutcome& outcome);
