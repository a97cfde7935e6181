/*
 * Opens a BBS step by step: the directory is settled first, CONFIG.KS is read from it, and the
 * data path in that record leads to FAREAS.DAT. The area file stays open in the ToolBbs and later
 * area reads go through it, so OpenToolBbs must succeed before they are called.
 */
#include "tool/tool_bbs.h"

#include "bbsdata/bbs_directory.h"
#include "host/files/matching_files.h"
#include "host/io/dos_error.h"
#include "host/names/path_problem.h"
#include "util/dos_path_parts.h"
#include "util/text.h"

namespace {

std::string CannotRead(const CountedString& name, int error) {
  return "cannot read " + name.Str() + ": " + DosErrorMeaning(error);
}

}  // namespace

CountedString ToolBbsDirectory(const std::string& given) {
  return AddBackslash(given.empty() ? DefaultBbsDirectory() : BbsDirectoryOption(CountedString(given)));
}

std::string NoBbsText(const CountedString& directory) {
  return "no CONFIG.KS in " + directory.Str() + " (" + PathProblem(directory + "CONFIG.KS") + ")";
}

int ReadToolConfig(const CountedString& name, ConfigRecord& config) {
  RecordFile file;
  int err = OpenRecordFileForReading(file, name, ConfigRecord::Size);
  if (err == 0) err = TryReadRecord(file, config.Bytes.data());
  // Reached after a failed open or read too; err still holds that first failure.
  CloseQuietly(file);
  return err;
}

bool OpenToolBbs(const std::string& given, ToolBbs& bbs, std::string& error) {
  bbs.Directory = ToolBbsDirectory(given);
  CountedString config = bbs.Directory + "CONFIG.KS";
  if (!FileExists(config)) {
    error = NoBbsText(bbs.Directory);
    return false;
  }
  if (int err = ReadToolConfig(config, bbs.Config)) {
    error = CannotRead(config, err);
    return false;
  }
  // Needs the config read above, since the data path may differ from the BBS directory.
  CountedString areas = bbs.Config.DataPath() + "FAREAS.DAT";
  int64_t count = 0;
  int err = OpenRecordFileForReading(bbs.AreaFile, areas, AreaRecord::Size);
  if (err == 0) err = TryRecordCount(bbs.AreaFile, count);
  if (err != 0) {
    error = CannotRead(areas, err);
    return false;
  }
  bbs.AreaCount = count;
  return true;
}

bool ReadToolArea(ToolBbs& bbs, int64_t k, AreaRecord& area) { return TryReadAreaRecord(bbs.AreaFile, k, area) == 0; }

int64_t FindToolArea(ToolBbs& bbs, const std::string& word) {
  CountedString wanted = UpperCase(CountedString(word));
  int32_t number = TextToInt(wanted);
  // A number in range wins over a listing name: with 5 areas "3" gives index 2, while "9" is
  // looked up as a name.
  if (number >= 1 && number <= bbs.AreaCount) return number - 1;
  AreaRecord area;
  for (int64_t k = 0; k < bbs.AreaCount; ++k) {
    // An area that cannot be read is passed over and the search goes on.
    if (ReadToolArea(bbs, k, area) && UpperCase(area.ListingName()) == wanted) return k;
  }
  return -1;
}
