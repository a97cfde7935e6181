#include "show/shown_bbs.h"

#include "bbsdata/listing_records.h"
#include "host/dos_error.h"
#include "host/dos_path.h"
#include "checked/paths.h"
#include "checked/record_io.h"
#include "tool/tool_bbs.h"
#include "util/text.h"

namespace {

std::string Named(const char* what, const CountedString& name, int error) {
  return std::string(what) + " " + name.Str() + ": " + DosErrorMeaning(error);
}

bool ReadConfig(ShownBbs& bbs, std::string& error) {
  RecordFile file;
  CountedString name = bbs.Directory + "CONFIG.KS";
  int err = OpenRecordFileForReading(file, name, ConfigRecord::Size);
  if (err == 0) err = TryReadRecord(file, bbs.Config.Bytes.data());
  CloseQuietly(file);
  if (err != 0) error = Named("cannot read", name, err);
  return err == 0;
}

void OpenOne(RecordFile& file, const CountedString& name, uint32_t size, int& error, int64_t& count,
             int64_t& tail) {
  error = OpenRecordFileForReading(file, name, size);
  if (error != 0) return;
  int64_t bytes = FileLengthBytes(file);
  count = bytes / size;
  tail = bytes % size;
}

}  // namespace

bool OpenShownBbs(const CountedString& given, ShownBbs& bbs, std::string& error) {
  bbs.Directory = ToolBbsDirectory(given.Str());
  if (!FileExists(bbs.Directory + "CONFIG.KS")) {
    error = NoBbsText(bbs.Directory);
    return false;
  }
  if (!ReadConfig(bbs, error)) return false;
  CountedString areas = bbs.Config.DataPath() + "FAREAS.DAT";
  if (int err = OpenRecordFileForReading(bbs.AreaFile, areas, AreaRecord::Size)) {
    error = Named("cannot open", areas, err);
    return false;
  }
  bbs.AreaCount = RecordCount(bbs.AreaFile);
  return true;
}

bool ReadShownArea(ShownBbs& bbs, int64_t k, AreaRecord& area) {
  return TryReadAreaRecord(bbs.AreaFile, k, area) == 0;
}

int64_t FindShownArea(ShownBbs& bbs, const std::string& word) {
  CountedString wanted = UpperCase(CountedString(word));
  int32_t number = TextToInt(wanted);
  if (number >= 1 && number <= bbs.AreaCount) return number - 1;
  AreaRecord area;
  for (int64_t k = 0; k < bbs.AreaCount; ++k) {
    if (ReadShownArea(bbs, k, area) && UpperCase(area.ListingName()) == wanted) return k;
  }
  return -1;
}

void OpenShownAreaFiles(const AreaRecord& area, ShownAreaFiles& files) {
  CountedString base = area.ListingPath() + area.ListingName();
  files.ListingName = base + ".FB";
  files.ExtDescName = base + ".FBE";
  OpenOne(files.Listing, files.ListingName, FileRecord::Size, files.ListingError, files.Records,
          files.ListingTail);
  OpenOne(files.ExtDesc, files.ExtDescName, ExtDescRecord::Size, files.ExtDescError, files.Blocks,
          files.ExtDescTail);
}

void CloseShownAreaFiles(ShownAreaFiles& files) {
  CloseQuietly(files.Listing);
  CloseQuietly(files.ExtDesc);
}
