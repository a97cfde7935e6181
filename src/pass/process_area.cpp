#include "pass/process_area.h"

#include <cstdlib>

#include "host/dos_error.h"
#include "import/diz_import.h"
#include "import/files_bbs_import.h"
#include "bbsdata/record_fields.h"
#include "pass/area_commit.h"
#include "pass/ext_desc.h"
#include "pass/file_check.h"
#include "pass/formatter.h"
#include "pass/packing.h"
#include "pass/sorting.h"
#include "state/run_options.h"
#include "state/run_state.h"
#include "screen/screen_images.h"
#include "state/status_screen.h"
#include "screen/console.h"
#include "checked/program_exit.h"
#include "checked/record_io.h"
#include "util/text.h"

namespace {

void ShowRecord(int64_t i, int64_t count) {
  WriteCurrentPercentage(static_cast<int32_t>(i), static_cast<int32_t>(count));
  const ScreenField& number = FileNumberField;
  const ScreenField& total = FileCountField;
  const ScreenField& name = FileNameField;
  WriteColourAt(number.Column, number.Row,
                "|15" + PadLeft(IntToText(static_cast<int32_t>(i + 1)), ' ', number.Width));
  WriteColourAt(total.Column, total.Row,
                "|15" + PadRight(IntToText(static_cast<int32_t>(count)), ' ', total.Width));
  WriteColourAt(name.Column, name.Row, "|15" + PadRight(State.CurrentFile.Name(), ' ', name.Width));
}

bool AnyCheck() {
  return Options.CheckSizes || Options.CheckDates || Options.CheckOffline || Options.CheckPoints;
}

// Sets the description to text when that changes it; true when it did.
bool ChangeDescription(FileRecord& file, const CountedString& text) {
  CountedString before = file.Description();
  file.SetDescription(text);
  return file.Description() != before;
}

// The one-line description: formatted, then upper-cased, then stripped of
// colour codes, each as its option asks; the field keeps 45 characters.
void TreatDescription(DescriptionChanges& changes) {
  FileRecord& file = State.CurrentFile;
  if (Options.FormatDescriptions) changes.Formatted |= ChangeDescription(file, FormatDescription(file.Description()));
  if (Options.CapFirstLine) changes.Uppercased |= ChangeDescription(file, UpperCase(file.Description()));
  if (Options.StripColours) changes.Stripped |= ChangeDescription(file, StripColourCodes(file.Description()));
}

// Everything done to one record between its read and its write-back.
void TreatRecord(AreaContext& area, int64_t i) {
  if (Options.ReimportDiz) ReimportListedDiz(area);
  if (AnyCheck()) CheckFile(area);
  DescriptionChanges changes;
  TreatDescription(changes);
  if (Options.PackExtended || Options.StripColours || Options.FormatDescriptions) ProcessExtDesc(area, changes);
  CountDescriptionChanges(area.Outcome.Changed, changes);
  // A record that another program appended after the sort decision has no
  // room in the table and stays out of the sort.
  if (area.SortThisArea && i < area.SortCount) {
    FillSortEntry(area, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i), State.CurrentFile);
  }
}

}  // namespace

AreaOutcome ProcessArea() {
  AreaContext area;
  RecoverAreaTemporaries(Options.SortFiles || Options.PackExtended, Options.PackExtended);
  BeginPacking(area, AreaFreeSpace());
  if (Options.ImportFilesBbs) ImportAreaLists(area);
  TestSortFeasibility(area, AreaFreeSpace());
  if (area.SortThisArea) {
    BeginStaging(area.Commit, false);
    HoldStagedRecords(area.Commit);
  }
  ClearActivityLine();
  area.SortTable = static_cast<uint8_t*>(std::malloc(SortTableBytes));
  if (area.SortTable == nullptr) RuntimeError(DosOutOfMemory, "");

  // Records another program appends during the pass are visited too: the
  // listing is counted again until a count finds nothing new. With a staged
  // listing, the live one keeps its old records until the commit; without,
  // each record gets back only what the pass changed in it (note 12 at the
  // head of pass/area_commit.cpp).
  int64_t i = 0;
  FileRecord asRead;
  for (;;) {
    int64_t count = RecordCount(State.ListingFile);
    if (i >= count) break;
    for (; i < count; ++i) {
      ReadFileRecord(State.ListingFile, i, State.CurrentFile);
      asRead = State.CurrentFile;
      StepCurrentBar(area.CurrentBarCells, static_cast<int32_t>(i), static_cast<int32_t>(count));
      ShowRecord(i, count);
      TreatRecord(area, i);
      if (Staging(area.Commit)) {
        StageRecord(area.Commit, asRead, State.CurrentFile);
      } else {
        WriteChangedFields(State.ListingFile, i, asRead, State.CurrentFile);
      }
    }
  }

  if (area.SortThisArea) {
    QuickSort(area, 1, area.SortCount);
    RewriteListing(area);
  }
  std::free(area.SortTable);
  area.SortTable = nullptr;
  FinishPacking(area);
  CommitArea(area);
  area.Outcome.Sorted = area.SortThisArea;
  return area.Outcome;
}
