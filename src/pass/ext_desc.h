// The extended-description walk: reformatting the lines of every chain and
// packing the chains into a fresh file in listing order.
#pragma once

// Set by BeginPacking (pass/packing.h) when this area is packed: /E is on
// and the disk has room for the temporaries.
extern bool PackThisArea;

#include "pass/area_commit.h"

// Walks CurrentFile's chain; may change its ExtDescStart. When packing,
// the chain's blocks go to the commit's pack.
void ProcessExtDesc(AreaCommit& commit);
void FinishPacking();
