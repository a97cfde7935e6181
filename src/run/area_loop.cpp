#include "run/area_loop.h"

#include <string>

#include "bbsdata/area_file.h"
#include "bbsdata/area_files.h"
#include "commit/area_commit.h"
#include "maint/process_area.h"
#include "run/run_record.h"
#include "runerror/record_io.h"
#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/run_context.h"
#include "state/status_screen.h"
#include "util/text.h"

namespace {

void WriteField(const ScreenField& field, const CountedString& text) { WriteColourAt(field.Column, field.Row, text); }

// Name, listing name, number and count of the area, and a fresh current bar.
void ShowArea(const AreaRecord& area, int32_t n, int32_t count) {
  WriteField(AreaNameField, "|15" + PadRight(StripColourCodes(area.AreaName()), ' ', AreaNameField.Width));
  WriteField(ListingNameField, "|15" + PadRight(area.ListingName(), ' ', ListingNameField.Width));
  WriteField(AreaNumberField, "|15" + PadLeft(IntToText(n + 1), ' ', AreaNumberField.Width));
  WriteField(AreaCountField, "|15" + PadRight(IntToText(count), ' ', AreaCountField.Width));
  WriteField(CurrentBarField, "|08" + PadRight(CountedString::Of(MiddleDot), MiddleDot, CurrentBarField.Width));
}

// Both files must open, or the area is passed over without a word.
bool OpenAreaFiles(AreaFiles& files) {
  if (OpenRecordFile(files.ListingFile, AreaFileName(files, ".FB"), FileRecord::Size) != 0) return false;
  if (OpenRecordFile(files.ExtDescFile, AreaFileName(files, ".FBE"), ExtDescRecord::Size) != 0) {
    CloseRecordFile(files.ListingFile);
    return false;
  }
  return true;
}

// Why an area is passed over, or nullptr when it is worked on.
const char* SkipReason(const RunOptions& options, const AreaFiles& files) {
  uint16_t n = files.AreaNumber;
  if (n < options.FirstArea || n > options.LastArea) return "range";
  return files.CurrentArea.CdRom() && options.SkipCdRom ? "cd-rom" : nullptr;
}

// One area, once the screen shows it: its files are opened, then it is
// passed over or worked on by its pass, and the report is told which.
void VisitArea(const RunContext& run, AreaFiles& files) {
  AreaOutcome outcome;  // counted by the pass as it goes
  BeginAreaOutcome(files, outcome);
  if (!OpenAreaFiles(files)) {
    SkipAreaOutcome("files do not open");
    return;
  }
  if (const char* reason = SkipReason(run.Options, files)) {
    SkipAreaOutcome(reason);
    WriteField(FileNameField, "|15" + PadRight("SKIPPING", ' ', FileNameField.Width));
    // An interrupted commit is finished even here: until then the area's
    // files are half old, half new.
    RecoverAreaTemporaries(files, TemporaryNames::None);
    CloseRecordFile(files.ListingFile);
    CloseRecordFile(files.ExtDescFile);
    return;
  }
  ProcessArea(run, files, outcome);
  EndAreaOutcome(std::move(outcome));
}

// A range past the last area is taken as the option says, and works on
// nothing: the operator learns why the run did nothing.
void WarnOfEmptyRange(const RunOptions& options, int32_t count) {
  if (count == 0 || options.FirstArea < count) return;
  std::string first = std::to_string(options.FirstArea);
  WarnOnStderr("/#:" + first + "-" + std::to_string(options.LastArea) + " selects no area: FAREAS.DAT holds " +
               std::to_string(count) + (count == 1 ? " area" : " areas") + ", at /#: positions 0 to " +
               std::to_string(count - 1) + " (numbers 1 to " + std::to_string(count) + " on the screen)");
}

}  // namespace

void RunAreaLoop(const RunContext& run, RecordFile& areas) {
  DrawStatusScreen(run.Options);
  uint8_t totalBarCells = 0;
  int32_t count = AreaCount(areas);
  WarnOfEmptyRange(run.Options, count);
  for (int32_t n = 0; n < count; ++n) {
    // A fresh record of the area each time: nothing of one area's files
    // carries over to the next.
    AreaFiles files;
    files.AreaNumber = static_cast<uint16_t>(n);
    ReadArea(areas, n, files.CurrentArea);
    WriteTotalPercentage(n, count);
    StepTotalBar(totalBarCells, n, count);
    ShowArea(files.CurrentArea, n, count);
    VisitArea(run, files);
  }
}
