// The extended-description walk: reformatting the lines of every chain and
// packing the chains into a fresh file in listing order.
#pragma once

#include <cstdint>

#include "bbsdata/listing_records.h"
#include "state/area_context.h"
#include "state/area_outcome.h"

// Where a record's chain comes from. A chain that was there when the pass
// began lies below the blocks of that moment (area.BlocksAtStart); one the
// pass gave the record (an import, a new FILE_ID.DIZ) lies past them.
enum class ChainOrigin : uint8_t { BeforePass, ThisPass };

// Walks file's chain, treating its lines as the options ask and, when the
// area is packed (area.PackThisArea, set by BeginPacking in
// maint/packing.h), appending it to the area's commit's pack; may change
// its ExtDescStart. Returns what the treatment changed in the lines.
DescriptionChanges ProcessExtDesc(AreaContext& area, FileRecord& file, ChainOrigin origin);
void FinishPacking(AreaContext& area);
