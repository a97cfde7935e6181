// The real program against the reference model on generated areas, byte
// for byte: every option set the model covers, on a fixed set of seeds.
// A failure names the seed, the options and the first differing byte of
// each file; build/bench/maint_soak --seeds=1 --first=SEED --detail shows
// the records.
#include <gtest/gtest.h>

#include "testlib/model_run.h"

using namespace testlib;

namespace {

const std::vector<uint64_t> FixedSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> CompareSeeds(const std::vector<model::MaintOptions>& sets,
                                      const model::GeneratorLimits& limits = {}) {
  std::vector<std::string> problems;
  for (uint64_t seed : FixedSeeds) {
    for (const model::MaintOptions& options : sets) {
      std::vector<std::string> found = CompareSeed(seed, options, limits);
      problems.insert(problems.end(), found.begin(), found.end());
    }
  }
  return problems;
}

}  // namespace

// Disabled until the rewritten commit lands; the lead enables it then.
// Today's program fails it: a sort mixes the fields of records that share a
// name, a pack leaves records pointing at other records' copies and keeps
// the blocks after the last one reached, a length byte above a field's
// capacity is read past the field, and /CR with /F leaves an extended line's
// bytes past its new length as they were before /CR.
TEST(MaintModel, DISABLED_EveryOptionSetOnFixedSeeds) {
  std::vector<std::string> problems = CompareSeeds(ModelOptionSets());
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// The description options one at a time, and the offline flag, on areas
// whose length bytes stay within their fields: the part of the model the
// program already meets, kept from regressing while the rest waits.
TEST(MaintModel, DescriptionOptionsAloneOnFixedSeeds) {
  model::GeneratorLimits withinFields;
  withinFields.OverlongLengths = false;
  std::vector<model::MaintOptions> sets = {
      {.Format = true}, {.Strip = true}, {.Caps = true}, {.Format = true, .Caps = true}, {.Offline = true}};
  std::vector<std::string> problems = CompareSeeds(sets, withinFields);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}
