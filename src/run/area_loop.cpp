#include "run/area_loop.h"

#include "bbsdata/area_file.h"
#include "checked/record_io.h"
#include "pass/area_commit.h"
#include "pass/process_area.h"
#include "run/run_record.h"
#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/run_context.h"
#include "state/run_state.h"
#include "state/status_screen.h"
#include "util/text.h"

namespace {

void WriteField(const ScreenField& field, const CountedString& text) {
  WriteColourAt(field.Column, field.Row, text);
}

// Name, listing name, number and count of the area, and a fresh current bar.
void ShowArea(int32_t n, int32_t count) {
  const AreaRecord& area = State.CurrentArea;
  WriteField(AreaNameField, "|15" + PadRight(StripColourCodes(area.AreaName()), ' ', AreaNameField.Width));
  WriteField(ListingNameField, "|15" + PadRight(area.ListingName(), ' ', ListingNameField.Width));
  WriteField(AreaNumberField, "|15" + PadLeft(IntToText(n + 1), ' ', AreaNumberField.Width));
  WriteField(AreaCountField, "|15" + PadRight(IntToText(count), ' ', AreaCountField.Width));
  WriteField(CurrentBarField,
             "|08" + PadRight(CountedString::Of(MiddleDot), MiddleDot, CurrentBarField.Width));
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

// Why an area is passed over, or nullptr when it is worked on.
const char* SkipReason(uint16_t n) {
  if (n < Options.FirstArea || n > Options.LastArea) return "range";
  return State.CurrentArea.CdRom() && Options.SkipCdRom ? "cd-rom" : nullptr;
}

}  // namespace

void RunAreaLoop() {
  // Start-up has filled the settings; from here on the passes only read them.
  const RunContext run{Options, Config, ArchiverTable};
  DrawStatusScreen();
  uint8_t totalBarCells = 0;
  int32_t count = AreaCount();
  for (int32_t n = 0; n < count; ++n) {
    State.AreaNumber = static_cast<uint16_t>(n);
    ReadArea(n, State.CurrentArea);
    WriteTotalPercentage(n, count);
    StepTotalBar(totalBarCells, n, count);
    ShowArea(n, count);
    BeginAreaOutcome();
    if (!OpenAreaFiles()) {
      SkipAreaOutcome("files do not open");
      continue;
    }
    if (const char* reason = SkipReason(State.AreaNumber)) {
      SkipAreaOutcome(reason);
      WriteField(FileNameField, "|15" + PadRight("SKIPPING", ' ', FileNameField.Width));
      // An interrupted commit is finished even here: until then the area's
      // files are half old, half new.
      RecoverAreaTemporaries(false, false);
      CloseRecordFile(State.ListingFile);
      CloseRecordFile(State.ExtDescFile);
      continue;
    }
    AreaOutcome outcome = ProcessArea(run);
    // The closing report tells of any area that went without its sort or pack.
    if (outcome.NoSpaceToSort) State.NoSpaceToSort = true;
    EndAreaOutcome(std::move(outcome));
  }
}
