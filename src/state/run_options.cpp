/*
 * Sets the directory and uploader name over the struct's own initialisers.
 */
#include "state/run_options.h"

#include "bbsdata/bbs_directory.h"

RunOptions DefaultOptions() {
  RunOptions options;
  options.BbsDirectory = DefaultBbsDirectory();
  options.UploaderName = "ZELK";
  return options;
}
