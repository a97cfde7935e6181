// Whether this area's extended descriptions are packed, and the start of
// the pack: the staged listing and the pack file.
#pragma once

#include <cstdint>

#include "state/area_context.h"

// Sets area.PackThisArea when /E is on and freeSpace (bytes free on the
// listing's drive) holds the temporaries; without the room it notes that
// there was no space and the area is not packed.
void BeginPacking(AreaContext& area, int64_t freeSpace);
