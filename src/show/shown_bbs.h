// What the listing viewer opens of an area beyond what every tool opens of
// the BBS (tool/tool_bbs.h): its two record files, for reading only.
#pragma once

#include <cstdint>

#include "bbsdata/area_file.h"
#include "host/files/record_file.h"
#include "tool/tool_bbs.h"
#include "util/counted_string.h"

// An area's two record files, opened for reading.
struct ShownAreaFiles {
  CountedString ListingName;  // ListingPath + ListingName + ".FB"
  CountedString ExtDescName;  // ... ".FBE"
  RecordFile Listing;
  RecordFile ExtDesc;
  int ListingError = 0;  // 0, or the DOS error of the open
  int ExtDescError = 0;
  int64_t Records = 0;  // whole records
  int64_t Blocks = 0;
  int64_t ListingTail = 0;  // bytes after the last whole record
  int64_t ExtDescTail = 0;
};
void OpenShownAreaFiles(const AreaRecord& area, ShownAreaFiles& files);
void CloseShownAreaFiles(ShownAreaFiles& files);
