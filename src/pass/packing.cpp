#include "pass/packing.h"

#include "bbsdata/listing_records.h"
#include "pass/area_commit.h"
#include "pass/ext_desc.h"
#include "state/area_files.h"
#include "checked/record_io.h"

// The pack needs room for the staged listing and for a pack file as large
// as the .FBE at most (a chain reached from two records is stored twice, so
// that is an estimate); without it the area is not packed, as a sort
// without room is not done.
void BeginPacking(AreaContext& area, int64_t freeSpace) {
  area.PackThisArea = false;
  if (!area.Run.Options.PackExtended) return;
  int64_t need = StagedListingBytes(RecordCount(area.Files.ListingFile)) + IdentityOf(area.Files.ExtDescFile).Length;
  if (freeSpace < need) {
    area.Outcome.NoSpaceToSort = true;
    return;
  }
  area.PackThisArea = true;
  BeginStaging(area.Files, area.Commit, true);
}
