#include "run/load_configuration.h"

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "host/record_file.h"
#include "host/run_lock.h"
#include "state/run_options.h"
#include "state/run_state.h"
#include "run/fatal_error.h"
#include "checked/paths.h"
#include "checked/program_exit.h"

namespace {

constexpr uint8_t OpenModeShared = 0x42;  // read/write access, deny none

// One run at a time per BBS: two runs would sort and pack the same areas
// under each other. A second run is refused before it changes anything.
void LockBbs() {
  CountedString name = Options.BbsDirectory + "CONFIG.KS";
  int err = LockForRun(name);
  if (err == LockHeldElsewhere) FatalError(FatalMessage("Another ZELK run is working on this BBS"));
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
  if (ShareLoaded) FileOpenMode = OpenModeShared;
  Options.BbsDirectory = AddBackslash(Options.BbsDirectory);
  if (!FileExists(Options.BbsDirectory + "CONFIG.KS")) {
    FatalError(FatalMessage("Unable to open CONFIG.KS"));
  }
  LockBbs();
  ReadConfigRecord(Options.BbsDirectory);
  if (!FileExists(Config.DataPath() + "FAREAS.DAT")) {
    FatalError(FatalMessage("Unable to open FAREAS.DAT"));
  }
  OpenAreaFile();
  // ARCHIVE.DAT must open.
  if (ReadArchiverTable() != 0) FatalError(FatalMessage("Unable to open ARCHIVE.DAT"));
  SettleAreaRange();
}
