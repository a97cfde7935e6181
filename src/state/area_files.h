// AreaFiles: the area the loop has read from FAREAS.DAT and the two files
// of it that the pass works on. The loop opens the files; the area's pass
// (or, for an area passed over, the loop) closes them.
#pragma once

#include <cstdint>

#include "bbsdata/area_file.h"
#include "host/record_file.h"
#include "state/area_outcome.h"
#include "util/counted_string.h"

struct AreaFiles {
  uint16_t AreaNumber = 0;  // 0-based position in FAREAS.DAT
  AreaRecord CurrentArea;
  RecordFile ListingFile;  // <name>.FB
  RecordFile ExtDescFile;  // <name>.FBE
  // What the pass has counted so far, while it works on the area: a run
  // that ends meanwhile (an error, a signal) reports what was done.
  const AreaOutcome* OutcomeSoFar = nullptr;
};

// The full name of one of the area's files (ListingFileName).
CountedString AreaFileName(const AreaFiles& files, const char* extension);
