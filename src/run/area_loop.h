#pragma once

#include "host/files/record_file.h"
#include "state/run_context.h"

// Draws the status screen and visits every area of FAREAS.DAT (areas, open)
// in order, handing each area's pass the run.
void RunAreaLoop(const RunContext& run, RecordFile& areas);
