#pragma once

#include "state/area_files.h"
#include "state/area_outcome.h"
#include "state/run_context.h"

// Everything the options ask for in the area, in one walk over its
// listing. Entered with both of its files open; returns with both closed,
// and with what the pass changed, counted by kind (the area's number and
// names are the caller's to fill).
AreaOutcome ProcessArea(const RunContext& run, AreaFiles& files);
