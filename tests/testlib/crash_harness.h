// Crash tests: run the real program with a fault injected at its Nth change
// to a file (ZELK_FAULT, see src/host/fault_injection.h), then once more
// without, and compare what is on disk with an undisturbed run.
//
//   TreeSnapshot initial = SnapshotTree(bbs);
//   Baseline base = RunUndisturbed(bbs, initial, {"/S", "/E"});
//   for (int64_t n : FaultPoints(base.Changes, 3)) {
//     CrashOutcome out = RunFaultedThenRerun(bbs, initial, {"/S", "/E"}, KillAt(n));
//     EXPECT_EQ(DescribeDifferences(base.After, out.After), "") << "killed at " << n;
//   }
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testlib/bbs_builder.h"

namespace testlib {

struct SnapshotFile {
  std::string Bytes;
  int64_t MtimeNanos = 0;
  unsigned Mode = 0;
};

// Every file under the BBS root by its path relative to the root (directories
// end in '/'), leaving out the screen dump and the fault count of the runs.
using TreeSnapshot = std::map<std::string, SnapshotFile>;

TreeSnapshot SnapshotTree(const TestBbs& bbs);
// Makes the tree exactly the snapshot again: contents, modes and time stamps;
// files and directories not in it are removed.
void RestoreTree(const TestBbs& bbs, const TreeSnapshot& snapshot);

// "" when both hold the same paths with the same bytes (time stamps and modes
// are not compared); else one line per difference.
std::string DescribeDifferences(const TreeSnapshot& expected, const TreeSnapshot& actual);

// The ZELK_FAULT values.
std::string KillAt(int64_t n);
std::string FailAt(int64_t n, int dosError);
std::string FailFrom(int64_t n, int dosError);

struct Baseline {
  RunResult Run;
  TreeSnapshot After;
  int64_t Changes = 0;  // file changes the run made, the fault points there are
};

// Restores the initial tree and runs without a fault, counting the changes.
Baseline RunUndisturbed(const TestBbs& bbs, const TreeSnapshot& initial,
                        const std::vector<std::string>& args, const EnvChanges& env = {});

struct CrashOutcome {
  RunResult Faulted;      // the run with the fault (exit code 137 when killed)
  TreeSnapshot Between;   // the tree the faulted run left
  RunResult Rerun;        // the run after it, undisturbed
  TreeSnapshot After;     // the tree the re-run left
};

// Restores the initial tree, runs with ZELK_FAULT=faultSpec, then runs again
// without (with rerunArgs, or the same args when empty).
CrashOutcome RunFaultedThenRerun(const TestBbs& bbs, const TreeSnapshot& initial,
                                 const std::vector<std::string>& args, const std::string& faultSpec,
                                 const EnvChanges& env = {},
                                 const std::vector<std::string>& rerunArgs = {});

// 1, 1 + step, 1 + 2 step, ... up to count, and count itself.
std::vector<int64_t> FaultPoints(int64_t count, int64_t step);

}  // namespace testlib
