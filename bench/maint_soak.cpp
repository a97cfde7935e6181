// Soak of the maintenance run against the reference model: generated areas
// for any number of seeds, every option set the model covers, each run of
// the real program compared byte for byte with what the model expects.
//
//   maint_soak [--seeds=N] [--first=S] [--records=N] [--no-overlong] [--detail]
//              [--live=NODES] [--uploads=N]
//
// Prints every disagreement with its seed and option set, then how many
// runs it compared and how many disagreed; exits 1 when any did.
// --no-overlong leaves out length bytes beyond their field's capacity, to
// tell that fault apart from others; --detail adds the differing records.
// --live=1 or --live=2 runs instead, on the same seeds, the live BBS's
// check: that many nodes upload (--uploads=N each, 5 by default) while the
// program runs /E and /S, and every record and upload must afterwards be
// there once with its own text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testlib/live_check.h"
#include "testlib/model_run.h"

namespace {

struct SoakOptions {
  uint64_t Seeds = 100;
  uint64_t First = 1;
  model::GeneratorLimits Limits;
  bool Detail = false;
  uint64_t LiveNodes = 0;
  uint64_t Uploads = 5;
};

bool NumberAfter(const char* word, const char* prefix, uint64_t& value) {
  size_t length = std::strlen(prefix);
  if (std::strncmp(word, prefix, length) != 0) return false;
  char* end = nullptr;
  value = std::strtoull(word + length, &end, 10);
  if (*end != '\0' || end == word + length) {
    std::fprintf(stderr, "maint_soak: %s needs a number\n", prefix);
    std::exit(2);
  }
  return true;
}

SoakOptions ParseArguments(int argc, char** argv) {
  SoakOptions options;
  for (int k = 1; k < argc; ++k) {
    uint64_t records = 0;
    if (NumberAfter(argv[k], "--seeds=", options.Seeds) || NumberAfter(argv[k], "--first=", options.First) ||
        NumberAfter(argv[k], "--live=", options.LiveNodes) || NumberAfter(argv[k], "--uploads=", options.Uploads)) {
      continue;
    }
    if (NumberAfter(argv[k], "--records=", records)) {
      options.Limits.MaxRecords = static_cast<int>(std::max<uint64_t>(records, 1));
    } else if (std::strcmp(argv[k], "--no-overlong") == 0) {
      options.Limits.OverlongLengths = false;
    } else if (std::strcmp(argv[k], "--detail") == 0) {
      options.Detail = true;
    } else {
      std::fprintf(stderr, "maint_soak: unknown argument %s (see the comment at the top of maint_soak.cpp)\n", argv[k]);
      std::exit(2);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions options = ParseArguments(argc, argv);
  const bool live = options.LiveNodes > 0;
  testlib::LiveRun liveRun{static_cast<int>(options.LiveNodes), static_cast<int>(options.Uploads)};
  std::vector<model::MaintOptions> sets = live ? testlib::LiveOptionSets() : testlib::ModelOptionSets();
  uint64_t runs = 0, disagreeing = 0;
  for (uint64_t seed = options.First; seed < options.First + options.Seeds; ++seed) {
    for (const model::MaintOptions& set : sets) {
      std::vector<std::string> problems = live ? testlib::CheckLiveRun(seed, set, liveRun)
                                               : testlib::CompareSeed(seed, set, options.Limits, options.Detail);
      ++runs;
      if (!problems.empty()) ++disagreeing;
      for (const std::string& line : problems) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  }
  std::printf("maint_soak: %llu %s runs compared (%llu seeds from %llu x %zu option sets), %llu disagreed\n",
              static_cast<unsigned long long>(runs), live ? "live" : "quiet",
              static_cast<unsigned long long>(options.Seeds), static_cast<unsigned long long>(options.First),
              sets.size(), static_cast<unsigned long long>(disagreeing));
  return disagreeing == 0 ? 0 : 1;
}
