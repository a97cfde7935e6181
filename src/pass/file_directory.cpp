/*
 * Records a warning and prints it to stderr when the current area's file directory is missing, but
 * only if an enabled option looks at the files; the run goes on.
 */
#include "pass/file_directory.h"

#include <string>

#include "host/path_problem.h"
#include "screen/console.h"
#include "state/run_options.h"
#include "state/run_state.h"

namespace {

bool FilesLookedAt() {
  return Options.CheckOffline || Options.CheckSizes || Options.CheckDates || Options.CheckPoints ||
         Options.ReimportDiz || Options.ImportFilesBbs;
}

}  // namespace

void WarnWithoutFileDirectory(AreaContext& area) {
  if (!FilesLookedAt()) return;
  CountedString directory = State.CurrentArea.FilePath();
  std::string problem = MissingDirectoryText(directory);
  // An empty text means no problem was found.
  if (problem.empty()) return;
  std::string text = "the file directory " + directory.Str() + " is not there (" + problem +
                     "): its files count as missing";
  area.Outcome.Warnings.push_back(text);
  // AreaNumber counts from 0, so 0 is shown as area 1.
  WarnOnStderr("area " + std::to_string(State.AreaNumber + 1) + " (" + State.CurrentArea.ListingName().Str() +
               "): " + text);
}
