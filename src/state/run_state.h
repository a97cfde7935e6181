// RunState: the working state the area loop, the per-area pass and the
// operations called from it share, process-wide for the run.
#pragma once

#include <cstdint>

#include "bbsdata/area_file.h"
#include "bbsdata/listing_records.h"
#include "host/record_file.h"

struct RunState {
  bool NoSpaceToSort = false;  // some area of the run went without its sort or pack
  RecordFile ListingFile;
  RecordFile ExtDescFile;
  uint16_t AreaNumber = 0;
  AreaRecord CurrentArea;
};

extern RunState State;

// The full names of the current area's files: ListingPath + ListingName +
// the extension (".FB", ".FBE", ".$B", ".$BE").
CountedString AreaFileName(const char* extension);
