/*
 * Holds the process-wide options and puts them back to their starting values.
 */
#include "state/run_options.h"

#include "bbsdata/bbs_directory.h"

RunOptions Options;

void SetDefaults() {
  Options = RunOptions{};
  Options.BbsDirectory = DefaultBbsDirectory();
  Options.UploaderName = "ZELK";
}
