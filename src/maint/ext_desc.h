// The extended-description walk: reformatting the lines of every chain and
// packing the chains into a fresh file in listing order.
#pragma once

#include "state/area_context.h"

// Walks area.CurrentFile's chain, treating its lines as the options ask and,
// when the area is packed (area.PackThisArea, set by BeginPacking in
// maint/packing.h), appending it to the area's commit's pack; may change
// its ExtDescStart. What the treatment changed is added to changes.
void ProcessExtDesc(AreaContext& area, DescriptionChanges& changes);
void FinishPacking(AreaContext& area);
