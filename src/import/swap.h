// Memory swapping around a child program. A child on the host does not
// compete for this program's memory, so nothing is ever swapped: every
// child takes the direct path.
#pragma once

#include "util/counted_string.h"

// Whether expanded memory may be used; set before each preparation.
extern bool EmsAllowed;

void InstallSwapExitHook();
// Never prepares anything on the host: false.
bool PrepareSwap(const CountedString& swapFileName);
// Nothing was prepared, so nothing is released.
void ReleaseSwap();
