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
#include "state/run_state.h"
#include "util/dos_path_parts.h"

namespace {


// One run at a time per BBS: two runs would sort and pack the same areas
// under each other. A second run is refused before it changes anything.
void LockBbs() {
  CountedString name = Options.BbsDirectory + "CONFIG.KS";
  int err = LockForRun(name);
  if (err == LockHeldElsewhere) {
    FatalError(FatalMessage("Another ZELK run is working on this BBS"), HostPathText(name) + " is locked");
  }
  if (err != 0) RuntimeError(err, name);
}

// By default every area; a range that ends below its start covers its start.
void SettleAreaRange() {
  if (Options.LastArea == 65535) Options.LastArea = static_cast<uint16_t>(AreaCount());
  if (Options.LastArea < Options.FirstArea) Options.LastArea = Options.FirstArea;
}

}  // namespace

void LoadConfiguration() {
  State.NoSpaceToSort = false;
  Options.BbsDirectory = AddBackslash(Options.BbsDirectory);
  if (!FileExists(Options.BbsDirectory + "CONFIG.KS")) {
    FatalError(FatalMessage("Unable to open CONFIG.KS"), BbsSearchText(Options.BbsDirectory));
  }
  LockBbs();
  ReadConfigRecord(Options.BbsDirectory);
  CountedString areas = Config.DataPath() + "FAREAS.DAT";
  if (!FileExists(areas)) FatalError(FatalMessage("Unable to open FAREAS.DAT"), PathProblem(areas));
  OpenAreaFile();
  if (int err = ReadArchiverTable()) {
    int reason = errno;
    FatalError(FatalMessage("Unable to open ARCHIVE.DAT"),
               FailureText(AddBackslash(Config.DataPath()) + "ARCHIVE.DAT", err, reason));
  }
  SettleAreaRange();
}
