// Random areas for the reference model: a listing and its extended
// descriptions as a long-lived BBS leaves them. Names repeat, chains are
// shared by several records or replaced and left unreferenced, orphan blocks
// lie anywhere (a dead tail too), pointers are broken (beyond the end,
// negative, cycles, a block pointing at itself), length bytes exceed their
// fields, texts hold colour codes and lower-case words, and either file may
// end in a partial record. The same seed gives the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "maint/maint_model.h"

namespace model {

struct GeneratorLimits {
  int MaxRecords = 300;
  bool OverlongLengths = true;  // length bytes beyond their field's capacity
  bool PartialTails = true;     // a partial record at the end of either file, now and then
};

AreaBytes GenerateArea(uint64_t seed, const GeneratorLimits& limits = {});

}  // namespace model
