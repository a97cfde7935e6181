// AreaFiles: the area the loop has read from FAREAS.DAT and the two files
// of it that the pass works on. The loop opens the files; the area's pass
// (or, for an area passed over, the loop) closes them.
#pragma once

#include <cstdint>

#include "bbsdata/area_file.h"
#include "host/files/record_file.h"
#include "util/counted_string.h"

struct AreaFiles {
  uint16_t AreaNumber = 0;  // 0-based position in FAREAS.DAT
  AreaRecord CurrentArea;
  RecordFile ListingFile;  // <name>.FB
  RecordFile ExtDescFile;  // <name>.FBE
};

// The full name of one of the area's files (ListingFileName).
CountedString AreaFileName(const AreaFiles& files, const char* extension);
