#include "maint/packing.h"

#include "bbsdata/area_files.h"
#include "bbsdata/listing_records.h"
#include "commit/area_commit.h"
#include "maint/ext_desc.h"
#include "runerror/record_io.h"

// The pack needs room for the staged listing, for a pack file as large
// as the .FBE at most and for its staged copy (a chain reached from two
// records is stored twice, so that is an estimate); without it the area is
// not packed, as a sort without room is not done. A .FBE that ends inside
// a block is being written by another program: packed by a later run
// (note 7 at the head of commit/area_commit.cpp).
void BeginPacking(AreaContext& area, int64_t freeSpace) {
  area.PackThisArea = false;
  if (!area.Run.Options.PackExtended) return;
  int64_t blockBytes = IdentityOf(area.Files.ExtDescFile).Length;
  if (blockBytes % int64_t(ExtDescRecord::Size) != 0) {
    area.Outcome.PackPutOff = true;
    return;
  }
  int64_t need = StagedListingBytes(RecordCount(area.Files.ListingFile)) + 2 * blockBytes;
  if (freeSpace < need) {
    area.Outcome.NoSpaceToSort = true;
    return;
  }
  area.PackThisArea = true;
  int64_t blocks = area.BlocksAtStart >= 0 ? area.BlocksAtStart : RecordCount(area.Files.ExtDescFile);
  NoteExtDescAtStart(area.Commit, blocks, SecondsSinceChange(area.Files.ExtDescFile));
  BeginStaging(area.Files, area.Commit, CommitPack::WithPack);
}
