#include "maint/process_area.h"

#include "bbsdata/area_files.h"
#include "bbsdata/record_fields.h"
#include "commit/area_commit.h"
#include "import/diz_import.h"
#include "import/files_bbs_import.h"
#include "maint/ext_desc.h"
#include "maint/file_check.h"
#include "maint/file_directory.h"
#include "maint/formatter.h"
#include "maint/packing.h"
#include "maint/sorting.h"
#include "runerror/record_io.h"
#include "state/run_context.h"
#include "state/status_screen.h"
#include "util/text.h"

namespace {

// Sets the description to text when that changes it; true when it did.
bool ChangeDescription(FileRecord& file, const CountedString& text) {
  // Compared in place with what the field will keep of it, every record.
  bool changed = file.DescriptionText() != text.View().substr(0, FileRecord::DescriptionCapacity);
  file.SetDescription(text);
  return changed;
}

// The description formatted where it stands; true when that changed it.
bool FormatDescriptionField(FileRecord& file) {
  CountedString text = file.Description();
  bool changed = FormatDescriptionInPlace(text);
  file.SetDescription(text);
  return changed;
}

// The one-line description: formatted, then upper-cased, then stripped of
// colour codes, each as its option asks; the field keeps 45 characters.
DescriptionChanges TreatDescription(const RunOptions& options, FileRecord& file) {
  DescriptionChanges changes;
  if (options.FormatDescriptions) changes.Formatted = FormatDescriptionField(file);
  if (options.CapFirstLine) changes.Uppercased = ChangeDescription(file, UpperCase(file.Description()));
  if (options.StripColours) changes.Stripped = ChangeDescription(file, StripColourCodes(file.Description()));
  return changes;
}

// A record that was there when the pass began, and got no chain from it,
// may point just past the blocks of that moment, where the pass has since
// appended another file's chain: it has no extended description.
void DropPointerIntoThisPass(const AreaContext& area, FileRecord& file) {
  int32_t start = file.ExtDescStart();
  if (start >= area.BlocksAtStart && start < RecordCount(area.Files.ExtDescFile)) file.SetExtDescStart(-1);
}

// Everything done to record i between its read and its write-back.
void TreatRecord(AreaContext& area, int64_t i, FileRecord& file) {
  // Records appended in this pass (imported, or uploaded meanwhile) point
  // to chains appended in it.
  ChainOrigin origin = i >= area.RecordsAtStart ? ChainOrigin::ThisPass : ChainOrigin::BeforePass;
  const RunOptions& options = area.Run.Options;
  if (options.ReimportDiz && !area.AppendsPutOff && ReimportListedDiz(area, file)) origin = ChainOrigin::ThisPass;
  if (origin == ChainOrigin::BeforePass) DropPointerIntoThisPass(area, file);
  if (AnyFileCheck(options)) CountFileCheckChanges(area.Outcome.Changed, CheckFile(area, file));
  DescriptionChanges changes = TreatDescription(options, file);
  if (options.PackExtended || options.StripColours || options.FormatDescriptions) {
    AddDescriptionChanges(changes, ProcessExtDesc(area, file, origin));
  }
  CountDescriptionChanges(area.Outcome.Changed, changes);
  // A record that another program appended after the sort decision has no
  // room in the table and stays out of the sort.
  if (area.SortThisArea && i < area.SortCount) {
    area.SortTable[static_cast<size_t>(i)] = MakeSortEntry(options, static_cast<uint16_t>(i), file);
  }
}

// A listing or .FBE that ends inside a record is being written by another
// program, perhaps in pieces: a record this program appended there would
// take the place of its second piece. The imports of the area wait for a
// later run; their lists stay.
bool EndsInsideARecord(RecordFile& file) { return FileLengthBytes(file) % int64_t(file.RecordSize) != 0; }

void PutOffAppends(AreaContext& area) {
  const RunOptions& options = area.Run.Options;
  if (!options.ImportFilesBbs && !options.ReimportDiz) return;
  if (!EndsInsideARecord(area.Files.ListingFile) && !EndsInsideARecord(area.Files.ExtDescFile)) return;
  area.AppendsPutOff = true;
  area.Outcome.Warnings.push_back(
      "the listing or its extended descriptions end inside a record (another program is writing one): "
      "nothing imported in this run, the lists are kept");
}

// The temporaries' names the options make the pass need: a sort or a pack
// stages the listing, a pack the blocks too.
TemporaryNames TemporariesNeeded(const RunOptions& options) {
  if (options.PackExtended) return TemporaryNames::ListingAndPack;
  return options.SortFiles ? TemporaryNames::Listing : TemporaryNames::None;
}

// Before the walk: what an earlier run left is settled, the pack begun,
// the lists imported, the sort decided and its table made. False when an
// earlier run's commit must wait for another program's record locks: the
// area is then left for a later run.
bool BeginArea(AreaContext& area) {
  const RunOptions& options = area.Run.Options;
  WarnWithoutFileDirectory(area);
  if (!RecoverAreaTemporaries(area.Files, TemporariesNeeded(options))) {
    area.Outcome.Warnings.push_back(CommitLeftText());
    CloseRecordFile(area.Files.ListingFile);
    CloseRecordFile(area.Files.ExtDescFile);
    return false;
  }
  area.RecordsAtStart = RecordCount(area.Files.ListingFile);
  area.BlocksAtStart = RecordCount(area.Files.ExtDescFile);
  BeginPacking(area, AreaFreeSpace(area.Files));
  PutOffAppends(area);
  if (options.ImportFilesBbs && !area.AppendsPutOff) ImportAreaLists(area);
  TestSortFeasibility(area, AreaFreeSpace(area.Files));
  if (area.SortThisArea) {
    BeginStaging(area.Files, area.Commit, CommitPack::ListingOnly);
    HoldStagedRecords(area.Commit);
  }
  ClearActivityLine();
  return true;
}

// Records another program appends during the pass are visited too: the
// listing is counted again until a count finds nothing new. With a staged
// listing, the live one keeps its old records until the commit; without,
// each record gets back only what the pass changed in it (note 12 at the
// head of commit/area_commit.cpp).
void WalkListing(AreaContext& area) {
  int64_t i = 0;
  FileRecord asRead;
  FileRecord treated;
  ShownRecordFields shown;
  for (;;) {
    int64_t count = RecordCount(area.Files.ListingFile);
    if (i >= count) break;
    for (; i < count; ++i) {
      ReadFileRecord(area.Files.ListingFile, i, asRead);
      treated = asRead;
      StepCurrentBar(area.CurrentBarCells, static_cast<int32_t>(i), static_cast<int32_t>(count));
      ShowRecordFields(shown, static_cast<int32_t>(i), static_cast<int32_t>(count), treated.Name().View());
      TreatRecord(area, i, treated);
      if (Staging(area.Commit)) {
        StageRecord(area.Commit, asRead, treated);
      } else {
        WriteChangedFields(area.Files.ListingFile, i, asRead, treated);
      }
    }
  }
}

// What the commit did goes into the outcome; a listing not committed keeps
// its order.
void TakeCommitResult(AreaContext& area, const CommitResult& result) {
  AreaOutcome& outcome = area.Outcome;
  if (!result.Committed) area.SortThisArea = false;
  if (result.NoSpace) outcome.NoSpaceToSort = true;
  if (result.PackPutOff) outcome.PackPutOff = true;
  if (result.LeftForLaterRun) outcome.Warnings.push_back(CommitLeftText());
  outcome.BlocksDropped = result.BlocksDropped;
  outcome.BlocksKept = result.BlocksKept;
  outcome.KeptWhy = result.KeptWhy;
}

// After the walk: the staged listing gets the sort's order, and the area's
// commit writes what the pass staged.
void FinishArea(AreaContext& area) {
  if (area.SortThisArea) {
    SortEntries(area.Run.Options, area.SortTable);
    RewriteListing(area);
  }
  FinishPacking(area);
  TakeCommitResult(area, CommitArea(area.Files, area.Commit));
  area.Outcome.Sorted = area.SortThisArea;
}

}  // namespace

void ProcessArea(const RunContext& run, AreaFiles& files, AreaOutcome& outcome) {
  AreaContext area{run, files, outcome};
  if (!BeginArea(area)) return;
  WalkListing(area);
  FinishArea(area);
}
