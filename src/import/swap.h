// Memory swapping around a child program. A child on the host does not
// compete for this program's memory, so nothing is ever swapped: every
// child takes the direct path.
#pragma once

#include "util/counted_string.h"

void InstallSwapExitHook();
bool PrepareSwap(const CountedString& swapFileName);
void ReleaseSwap();
