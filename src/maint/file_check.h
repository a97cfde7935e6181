#pragma once

#include "bbsdata/listing_records.h"
#include "state/area_context.h"
#include "state/area_outcome.h"

// What the check of one record changed, field by field.
struct FileCheckChanges {
  bool Offline = false;  // the offline flag was set
  bool Online = false;   // the offline flag was cleared
  bool Size = false;
  bool Date = false;
  bool Points = false;
};

// Brings record's offline flag, size, date and points in line with its file
// in the area's file directory, as the check options ask.
FileCheckChanges CheckFile(const AreaContext& area, FileRecord& record);
// Adds one record's changes to the counts of the area.
void CountFileCheckChanges(ChangeCounts& counts, const FileCheckChanges& changes);
