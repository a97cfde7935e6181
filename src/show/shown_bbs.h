// The BBS as the listing viewer sees it: found the way the program finds
// it, and every file opened for reading only.
#pragma once

#include <cstdint>
#include <string>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "host/record_file.h"
#include "util/counted_string.h"

struct ShownBbs {
  CountedString Directory;  // the one that holds CONFIG.KS, ending in "\"
  ConfigRecord Config;
  RecordFile AreaFile;      // FAREAS.DAT
  int64_t AreaCount = 0;
};

// Finds the BBS directory (the given one when it holds CONFIG.KS, else
// KESTRAND, KS, BBS or the program's directory), reads CONFIG.KS and opens
// FAREAS.DAT. On failure returns false with a message in error.
bool OpenShownBbs(const CountedString& given, ShownBbs& bbs, std::string& error);
// Area k (0-based); false when it cannot be read.
bool ReadShownArea(ShownBbs& bbs, int64_t k, AreaRecord& area);
// The area a word names: its number as the status screen shows it (from 1)
// or its listing name in any letter case; -1 when none does.
int64_t FindShownArea(ShownBbs& bbs, const std::string& word);

// An area's two record files, opened for reading.
struct ShownAreaFiles {
  CountedString ListingName;  // ListingPath + ListingName + ".FB"
  CountedString ExtDescName;  // ... ".FBE"
  RecordFile Listing;
  RecordFile ExtDesc;
  int ListingError = 0;       // 0, or the DOS error of the open
  int ExtDescError = 0;
  int64_t Records = 0;        // whole records
  int64_t Blocks = 0;
  int64_t ListingTail = 0;    // bytes after the last whole record
  int64_t ExtDescTail = 0;
};
void OpenShownAreaFiles(const AreaRecord& area, ShownAreaFiles& files);
void CloseShownAreaFiles(ShownAreaFiles& files);
