#include "run/area_loop.h"

#include "bbsdata/area_file.h"
#include "maint/area_commit.h"
#include "maint/process_area.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "run/status_screen.h"
#include "runtime/console.h"
#include "runtime/record_io.h"
#include "util/text.h"

namespace {

constexpr uint8_t ProgressDot = 250;  // the middle dot of an empty bar cell

// Name, listing name, number and count of the area, and a fresh current bar.
void ShowArea(int32_t n, int32_t count) {
  const AreaRecord& area = State.CurrentArea;
  WriteColourAt(11, 17, "|15" + PadRight(StripColourCodes(area.AreaName()), ' ', 68));
  WriteColourAt(37, 18, "|15" + PadRight(area.ListingName(), ' ', 8));
  WriteColourAt(11, 18, "|15" + PadLeft(IntToText(n + 1), ' ', 5));
  WriteColourAt(17, 18, "|15" + PadRight(IntToText(count), ' ', 5));
  WriteColourAt(11, 22, "|08" + PadRight(CountedString::Of(ProgressDot), ProgressDot, 50));
}

// Both files must open, or the area is passed over without a word.
bool OpenAreaFiles() {
  if (OpenRecordFile(State.ListingFile, AreaFileName(".FB"), FileRecord::Size) != 0) return false;
  if (OpenRecordFile(State.ExtDescFile, AreaFileName(".FBE"), ExtDescRecord::Size) != 0) {
    CloseRecordFile(State.ListingFile);
    return false;
  }
  return true;
}

bool AreaSkipped(uint16_t n) {
  if (n < Options.FirstArea || n > Options.LastArea) return true;
  return State.CurrentArea.CdRom() && Options.SkipCdRom;
}

}  // namespace

void RunAreaLoop() {
  DrawStatusScreen();
  TotalBarCells = 0;
  int32_t count = AreaCount();
  for (int32_t n = 0; n < count; ++n) {
    State.AreaNumber = static_cast<uint16_t>(n);
    ReadArea(n);
    WriteTotalPercentage(n, count);
    StepTotalBar(n, count);
    ShowArea(n, count);
    if (!OpenAreaFiles()) continue;
    if (AreaSkipped(State.AreaNumber)) {
      WriteColourAt(37, 19, "|15SKIPPING    ");
      // An interrupted commit is finished even here: until then the area's
      // files are half old, half new.
      RecoverAreaTemporaries(false, false);
      CloseRecordFile(State.ListingFile);
      CloseRecordFile(State.ExtDescFile);
      continue;
    }
    ProcessArea();
  }
}
