// The real program against the reference model on generated areas, byte
// for byte: every option set the model covers, on a fixed set of seeds.
// A failure names the seed, the options and the first differing byte of
// each file; build/bench/maint_soak --seeds=1 --first=SEED --detail shows
// the records.
#include <gtest/gtest.h>

#include "testlib/live_check.h"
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
TEST(MaintModel, EveryOptionSetOnFixedSeeds) {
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

namespace {

std::string RecordBytes(const std::string& name, const std::string& description, int32_t start, int32_t size,
                        uint16_t downloads = 0) {
  std::string r(model::RecordSize, '\0');
  r[model::NameAt] = static_cast<char>(name.size());
  r.replace(model::NameAt + 1, name.size(), name);
  r[model::DescriptionAt] = static_cast<char>(description.size());
  r.replace(model::DescriptionAt + 1, description.size(), description);
  model::PutInt32(r, model::ExtStartAt, start);
  model::PutInt32(r, model::SizeAt, size);
  model::PutUint16(r, model::DownloadsAt, downloads);
  return r;
}

std::string BlockBytes(const std::string& line, int32_t next) {
  std::string b(model::BlockSize, '\0');
  b[model::FirstLineAt] = static_cast<char>(line.size());
  b.replace(model::FirstLineAt + 1, line.size(), line);
  model::PutInt32(b, model::NextBlockAt, next);
  return b;
}

}  // namespace

// Small areas where each of today's faults shows on its own. Disabled with
// the test above, for the same reason.
TEST(MaintModel, SmallAreasOfRepeatedNamesAndSharedChains) {
  struct Case {
    const char* What;
    model::AreaBytes Area;
    model::MaintOptions Options;
  };
  const Case cases[] = {
      {"a name twice, sorted by size",
       {RecordBytes("FOO", "first", -1, 30) + RecordBytes("FOO", "second", -1, 10) + RecordBytes("BAR", "", -1, 20),
        ""},
       {.Sort = true, .SortField = 1}},
      {"a name twice, sorted by downloads descending, colours stripped",
       {RecordBytes("SAME.ZIP", "|15first", -1, 0, 1) + RecordBytes("SAME.ZIP", "second", -1, 0, 9), ""},
       {.Sort = true, .SortField = 3, .Descending = true, .Strip = true}},
      {"two records sharing a chain, an unreached block after it",
       {RecordBytes("A", "a", 0, 0) + RecordBytes("B", "b", 0, 0),
        BlockBytes("shared line", -1) + BlockBytes("not reached", -1)},
       {.Pack = true}},
      {"an empty listing", {"", BlockBytes("dead", -1) + BlockBytes("dead too", 0)}, {.Pack = true}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems = CompareWithModel(c.Area, c.Options, c.What, true);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
  }
}

// A listing of 4000 records is left in its order by /S, while the rest of
// the run goes on.
TEST(MaintModel, ListingOf4000RecordsStaysUnsorted) {
  model::AreaBytes area;
  for (int k = 0; k < 4000; ++k) area.Listing += RecordBytes("F" + std::to_string(k % 7), "|15text", -1, 4000 - k);
  std::vector<std::string> problems =
      CompareWithModel(area, {.Sort = true, .SortField = 1, .Strip = true}, "4000 records");
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A run beside one and two uploading nodes: the pauses between their
// appends are random, but what must hold afterwards does not depend on
// where they fall, so a program that keeps the rules passes every time.
TEST(MaintModel, LiveUploadsAndListedRecordsKeepTheirOwnTexts) {
  std::vector<std::string> problems;
  for (uint64_t seed : {2, 6, 9}) {  // areas whose pack outgrows the .FBE
    for (int nodes : {1, 2}) {
      for (const model::MaintOptions& options : LiveOptionSets()) {
        std::vector<std::string> found = CheckLiveRun(seed, options, {.Nodes = nodes});
        problems.insert(problems.end(), found.begin(), found.end());
      }
    }
  }
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}
