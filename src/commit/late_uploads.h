// The records another program appended to the listing after the pass's
// last count, with their chains as they stand (note 6 at the head of
// commit/area_commit.cpp). Reading only: the commit stages them.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/area_files.h"
#include "bbsdata/listing_records.h"

struct LateUpload {
  FileRecord Record;                 // as read from the live listing
  std::vector<ExtDescRecord> Chain;  // its blocks in chain order, as read
  std::vector<int32_t> From;         // the live block number of each
};

// Counts the area's live listing once more and reads every record from record
// `first` on, with its chain. A start or link outside the file, or back
// into the chain, ends the chain, as in the pass's own walk.
std::vector<LateUpload> ReadLateUploads(AreaFiles& files, int64_t first);
