#include "commit/commit_recovery.h"

#include <algorithm>
#include <bit>

#include "bbsdata/record_fields.h"
#include "commit/commit_header.h"

namespace {

// A pack file that no header of this program claims is someone else's:
// refused when the run needs the name, else left alone.
bool RefuseStrayPack(const RecoveryFacts& f) { return f.PackPresent && !f.PackExpected && f.NeedPackName; }

RecoveryPlan Refuse(Refusal which) {
  RecoveryPlan plan;
  plan.Refuse = which;
  return plan;
}

}  // namespace

RecoveryPlan ChooseRecovery(const RecoveryFacts& f) {
  RecoveryPlan plan;
  switch (f.Staged) {
    case StagedFound::Marked:
      // Never applied, never deleted when anything is missing or wrong: it
      // may be the only whole copy of the new listing.
      if (!f.Bound || !f.StagedWhole) return Refuse(Refusal::Staged);
      if (RefuseStrayPack(f)) return Refuse(Refusal::Pack);
      if (f.Phase == Complete) {
        if (f.PackExpected && (!f.PackPresent || !f.PackWhole)) return Refuse(Refusal::Pack);
        plan.CopyBack = true;
      }
      // Once copied, the pack file may already be gone: its delete comes first.
      plan.DeleteStaged = true;
      plan.DeletePack = f.PackExpected && f.PackPresent;
      return plan;
    case StagedFound::Building:
      if (RefuseStrayPack(f)) return Refuse(Refusal::Pack);
      plan.DeleteStaged = true;
      plan.DeletePack = f.PackExpected && f.PackPresent;
      return plan;
    case StagedFound::Empty:
      if (RefuseStrayPack(f)) return Refuse(Refusal::Pack);
      plan.DeleteStaged = true;
      return plan;
    case StagedFound::Foreign:
      if (f.NeedStagedName) return Refuse(Refusal::Staged);
      if (RefuseStrayPack(f)) return Refuse(Refusal::Pack);
      return plan;
    case StagedFound::Absent:
      if (RefuseStrayPack(f)) return Refuse(Refusal::Pack);
      return plan;
  }
  return plan;
}

bool RepairStaleWrite(const FileRecord& before, const FileRecord& ours, FileRecord& home, const FileRecord& found) {
  if (found.Bytes == ours.Bytes) return false;
  FieldSet fromBefore = ChangedFields(before, found);
  FieldSet fromOurs = ChangedFields(ours, found);
  if (std::popcount(fromBefore) >= std::popcount(fromOurs)) return false;
  home = MergeFields(found, fromBefore, home);
  return true;
}
