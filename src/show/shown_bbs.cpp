/*
 * Opens an area's listing and extended-description files independently of each other, so that one
 * failing leaves the other usable, and measures both.
 */
#include "show/shown_bbs.h"

#include "bbsdata/listing_records.h"
#include "runerror/record_io.h"

namespace {

// With a size of 100, a file of 250 bytes gives count 2 and tail 50. After a failed open, count
// and tail keep the zeros they started with.
void OpenOne(RecordFile& file, const CountedString& name, uint32_t size, int& error, int64_t& count, int64_t& tail) {
  error = OpenRecordFileForReading(file, name, size);
  if (error != 0) return;
  int64_t bytes = FileLengthBytes(file);
  count = bytes / size;
  tail = bytes % size;
}

}  // namespace

void OpenShownAreaFiles(const AreaRecord& area, ShownAreaFiles& files) {
  files.ListingName = ListingFileName(area, ".FB");
  files.ExtDescName = ListingFileName(area, ".FBE");
  OpenOne(files.Listing, files.ListingName, FileRecord::Size, files.ListingError, files.Records, files.ListingTail);
  OpenOne(files.ExtDesc, files.ExtDescName, ExtDescRecord::Size, files.ExtDescError, files.Blocks, files.ExtDescTail);
}

void CloseShownAreaFiles(ShownAreaFiles& files) {
  CloseQuietly(files.Listing);
  CloseQuietly(files.ExtDesc);
}
