#include "run/load_configuration.h"

#include <cerrno>

#include "bbsdata/area_file.h"
#include "bbsdata/bbs_directory.h"
#include "bbsdata/config.h"
#include "host/files/matching_files.h"
#include "host/names/path_problem.h"
#include "host/process/run_lock.h"
#include "run/fatal_error.h"
#include "runerror/runtime_error.h"
#include "state/run_options.h"
#include "util/dos_path_parts.h"

namespace {

// One run at a time per BBS: two runs would sort and pack the same areas
// under each other. A second run is refused before it changes anything.
void LockBbs(const RunOptions& options) {
  CountedString name = options.BbsDirectory + "CONFIG.KS";
  int err = LockForRun(name);
  if (err == LockHeldElsewhere) {
    FatalError(FatalMessage("Another ZELK run is working on this BBS"), HostPathText(name) + " is locked");
  }
  if (err != 0) RuntimeError(err, name);
}

// By default every area; a range that ends below its start covers its start.
void SettleAreaRange(RunOptions& options, RecordFile& areas) {
  if (options.LastArea == 65535) options.LastArea = static_cast<uint16_t>(AreaCount(areas));
  if (options.LastArea < options.FirstArea) options.LastArea = options.FirstArea;
}

}  // namespace

void LoadConfiguration(RunOptions& options, ConfigRecord& config, ArchiverTableRecord& table, RecordFile& areas) {
  options.BbsDirectory = AddBackslash(options.BbsDirectory);
  if (!FileExists(options.BbsDirectory + "CONFIG.KS")) {
    FatalError(FatalMessage("Unable to open CONFIG.KS"), BbsSearchText(options.BbsDirectory, options.GivenDirectory));
  }
  LockBbs(options);
  ReadConfigRecord(options.BbsDirectory, config);
  CountedString areaFile = config.DataPath() + "FAREAS.DAT";
  if (!FileExists(areaFile)) FatalError(FatalMessage("Unable to open FAREAS.DAT"), PathProblem(areaFile));
  OpenAreaFile(areas, config.DataPath());
  if (int err = ReadArchiverTable(config.DataPath(), table)) {
    int reason = errno;
    FatalError(FatalMessage("Unable to open ARCHIVE.DAT"),
               FailureText(AddBackslash(config.DataPath()) + "ARCHIVE.DAT", err, reason));
  }
  SettleAreaRange(options, areas);
}
