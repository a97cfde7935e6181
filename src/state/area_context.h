// AreaContext: what one area's pass works on and decides, owned by
// ProcessArea and passed by reference to each step of the pass (the checks,
// the treatment of descriptions, the imports, the sort, the pack). Nothing
// in it outlives the area: the next area starts from a fresh one.
#pragma once

#include <cstdint>
#include <vector>

#include "state/area_outcome.h"
#include "state/commit_state.h"
#include "util/block_set.h"

struct AreaContext {
  bool SortThisArea = false;  // /S is on and the listing is sorted in this pass
  uint8_t* SortTable = nullptr;  // SortTableBytes (pass/sorting.h) while the area is worked on
  uint16_t SortCount = 0;        // the records the sort decision counted
  bool PackThisArea = false;  // /E is on and the disk had room for the pack
  // The blocks met by the walk of one chain, kept between walks.
  WalkBlocks Visited;
  uint8_t CurrentBarCells = 0;  // cells of the status screen's bar for the area
  // One bit per block of the .FBE that a packed walk reached; the others
  // are what the pack leaves out.
  std::vector<uint64_t> PackedBlocks;
  AreaCommit Commit;  // the commit of a sorted or packed area (pass/area_commit.h)
  AreaOutcome Outcome;
};
