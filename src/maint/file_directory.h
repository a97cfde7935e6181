// An area whose file directory is not there (a drive without its
// ZELK_DRIVE_ variable, a disk not mounted, a directory missing) has every
// file of its listing missing: the checks flag them all offline, the
// imports find nothing. The pass goes on as ever, but says so.
#pragma once

#include "state/area_context.h"

// When the options look at the area's files and its file directory is not
// there: one warning line on standard error, and the same text in the
// area's outcome.
void WarnWithoutFileDirectory(AreaContext& area);
