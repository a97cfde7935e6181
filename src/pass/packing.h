// Whether this area's extended descriptions are packed, and the start of
// the pack: the staged listing and the pack file.
#pragma once

#include <cstdint>

#include "pass/area_commit.h"

// Sets PackThisArea when /E is on and freeSpace (bytes free on the
// listing's drive) holds the temporaries; without the room it notes that
// there was no space and the area is not packed.
void BeginPacking(AreaCommit& commit, int64_t freeSpace);
