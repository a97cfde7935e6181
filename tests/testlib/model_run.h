// Runs the real program on an area and compares what it leaves with what
// the reference model expects, byte for byte. Shared by the suite and the
// soak, so that both judge a run by the same rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maint/area_generator.h"
#include "maint/maint_model.h"
#include "testlib/bbs_builder.h"

namespace testlib {

// Every option set the model covers: each description option alone and
// together, /E with and without them, every sort field both ways, alone and
// with /E and the description options, and the offline flag.
std::vector<model::MaintOptions> ModelOptionSets();

// A BBS of one area holding these files, both last changed an hour ago (a
// quiet BBS).
void WriteQuietArea(const TestBbs& bbs, const model::AreaBytes& area);

// One run of the program on a fresh BBS holding this area, its files last
// changed an hour ago (a quiet BBS). Empty when the program left exactly
// what the model expects and exited with 0; otherwise one line per
// disagreement, each naming the label (the seed, say), the options and the
// first differing byte of each file; with detail, also the expected and
// the actual record or block that holds it.
std::vector<std::string> CompareWithModel(const model::AreaBytes& area, const model::MaintOptions& options,
                                          const std::string& label, bool detail = false);

// The same on the generated area of a seed.
std::vector<std::string> CompareSeed(uint64_t seed, const model::MaintOptions& options,
                                     const model::GeneratorLimits& limits = {}, bool detail = false);

}  // namespace testlib
