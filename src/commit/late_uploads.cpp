/*
 * Copies the listing's records from a given one to its present end, each with its chain of
 * description blocks, using one visited-block set for all the walks.
 */
#include "commit/late_uploads.h"

#include "runerror/record_io.h"
#include "util/block_set.h"

namespace {

void ReadChain(RecordFile& extDesc, LateUpload& upload, WalkBlocks& met) {
  int64_t blocks = RecordCount(extDesc);
  int32_t at = upload.Record.ExtDescStart();
  while (WalkGoesOn(met, at, blocks)) {
    AddToWalk(met, at);
    ExtDescRecord block;
    ReadExtDescRecord(extDesc, at, block);
    upload.Chain.push_back(block);
    upload.From.push_back(at);
    at = block.NextBlock();
  }
  // The next record's walk uses the same set, so blocks left in it could end that chain too early.
  ClearWalk(met);
}

}  // namespace

std::vector<LateUpload> ReadLateUploads(AreaFiles& files, int64_t first) {
  int64_t listed = RecordCount(files.ListingFile);
  std::vector<LateUpload> uploads;
  WalkBlocks met;
  for (int64_t at = first; at < listed; ++at) {
    LateUpload upload;
    ReadFileRecord(files.ListingFile, at, upload.Record);
    ReadChain(files.ExtDescFile, upload, met);
    uploads.push_back(std::move(upload));
  }
  return uploads;
}
