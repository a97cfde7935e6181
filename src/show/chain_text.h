// Words for what ended a damaged chain, shared by the listing and the check.
#pragma once

#include <string>

#include "bbsdata/chain_walk.h"

// "none", "normal", "start_out_of_range", "past_end", "loop", "read_error".
const char* ChainEndName(ChainEnd end);
// A sentence about a chain that did not end normally; empty when it did.
std::string ChainProblem(const ChainWalk& walk);
// "1995-06-01 12:00:00"; a stored value read as the BBS reads it (signed).
std::string DateText(uint32_t epochSeconds);
