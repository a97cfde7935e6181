/*
 * Tells the user once per call, on standard error and in the area's outcome, that a missing
 * directory makes the area's files count as missing.
 */
#include "maint/file_directory.h"

#include <string>

#include "bbsdata/area_files.h"
#include "host/names/path_problem.h"
#include "screen/console.h"
#include "state/area_context.h"

namespace {

bool FilesLookedAt(const RunOptions& options) {
  return AnyFileCheck(options) || options.ReimportDiz || options.ImportFilesBbs;
}

}  // namespace

void WarnWithoutFileDirectory(AreaContext& area) {
  if (!FilesLookedAt(area.Run.Options)) return;
  CountedString directory = area.Files.CurrentArea.FilePath();
  std::string problem = MissingDirectoryText(directory);
  // An empty text means the directory is there.
  if (problem.empty()) return;
  std::string text =
      "the file directory " + directory.Str() + " is not there (" + problem + "): its files count as missing";
  area.Outcome.Warnings.push_back(text);
  // The number shown is one higher than the stored one: 0 reads as area 1.
  WarnOnStderr("area " + std::to_string(area.Files.AreaNumber + 1) + " (" + area.Files.CurrentArea.ListingName().Str() +
               "): " + text);
}
