#pragma once

#include <vector>

#include "state/area_outcome.h"

// Clears the screen, writes the five banner rows and, when the outcome of
// some area says its listing was left unsorted for lack of space, the
// error line.
void ShowClosingReport(const std::vector<AreaOutcome>& areas);
