#include "bbsdata/config.h"

#include "bbsdata/archive_table.h"
#include "bbsdata/area_file.h"
#include "host/run_lock.h"
#include "run/fatal_error.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "runtime/paths.h"
#include "runtime/program_exit.h"
#include "runtime/record_io.h"

ConfigRecord Config;
bool ShareLoaded = false;

namespace {

constexpr uint8_t OpenModeShared = 0x42;  // read/write access, deny none

// ARCHIVE.DAT must open; its first 3470 bytes are the archiver table.
void ReadArchiverTable() {
  RecordFile file;
  CountedString name = AddBackslash(Config.DataPath()) + "ARCHIVE.DAT";
  if (OpenRecordFile(file, name, ArchiverTableRecord::Size) != 0) {
    FatalError(FatalMessage("Unable to open ARCHIVE.DAT"));
  }
  SeekRecord(file, 0);
  ReadRecord(file, ArchiverTable.Bytes.data());
  CloseRecordFile(file);
}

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

// The host always lets other processes read and write the files this
// program holds open, which is what the sharing service gives on DOS.
bool ShareInstalled() { return true; }

void ReadConfigRecord() {
  RecordFile file;
  MustOpenRecordFile(file, Options.BbsDirectory + "CONFIG.KS", ConfigRecord::Size);
  SeekRecord(file, 0);
  ReadRecord(file, Config.Bytes.data());
  CloseRecordFile(file);
}

void LoadConfiguration() {
  State.NoSpaceToSort = false;
  if (ShareLoaded) FileOpenMode = OpenModeShared;
  Options.BbsDirectory = AddBackslash(Options.BbsDirectory);
  if (!FileExists(Options.BbsDirectory + "CONFIG.KS")) {
    FatalError(FatalMessage("Unable to open CONFIG.KS"));
  }
  LockBbs();
  ReadConfigRecord();
  if (!FileExists(Config.DataPath() + "FAREAS.DAT")) {
    FatalError(FatalMessage("Unable to open FAREAS.DAT"));
  }
  OpenAreaFile();
  ReadArchiverTable();
  SettleAreaRange();
}
