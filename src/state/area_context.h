// AreaContext: what one area's pass works on and decides, owned by
// ProcessArea and passed by reference to each step of the pass (the checks,
// the treatment of descriptions, the imports, the sort, the pack). Nothing
// in it outlives the area: the next area starts from a fresh one.
#pragma once

#include <cstdint>
#include <vector>

#include "state/area_outcome.h"
#include "state/commit_state.h"

struct AreaContext {
  bool SortThisArea = false;  // /S is on and the listing is sorted in this pass
  bool PackThisArea = false;  // /E is on and the disk had room for the pack
  // One bit per block of the .FBE that a packed walk reached; the others
  // are what the pack leaves out.
  std::vector<uint64_t> PackedBlocks;
  AreaCommit Commit;  // the commit of a sorted or packed area (pass/area_commit.h)
  AreaOutcome Outcome;
};
