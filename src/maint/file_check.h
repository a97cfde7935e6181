#pragma once

#include "state/area_context.h"

// Brings area.CurrentFile's offline flag, size, date and points in line with the
// file on disk, as the check options ask; counts each field it changes.
void CheckFile(AreaContext& area);

