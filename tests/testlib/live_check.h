// Invariants of a maintenance run beside a live BBS: while the real program
// works on a generated area, one or two uploading nodes append uploads as
// the BBS does (an upload's blocks at the end of the .FBE, then, a moment
// later, its record at the end of the .FB). Afterwards every record that
// was listed is there as often as before and shows its own text (its
// description and its chain's lines), every upload is there exactly once
// with its own text, and nothing else is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maint/maint_model.h"

namespace testlib {

struct LiveRun {
  int Nodes = 1;
  int UploadsPerNode = 5;
  int MaxPauseMicros = 3000;  // the longest pause before each append
};

// The option sets that leave every text as it was: /E and /S alone and
// together (the checks then need no model of the text options).
std::vector<model::MaintOptions> LiveOptionSets();

// Empty when every invariant held; otherwise one line per broken one, each
// naming the seed, the options and the number of nodes.
std::vector<std::string> CheckLiveRun(uint64_t seed, const model::MaintOptions& options, const LiveRun& live);

}  // namespace testlib
