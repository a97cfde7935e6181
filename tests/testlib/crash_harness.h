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

#include <algorithm>
#include <cstdint>
#include <functional>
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

// The whole records of a file of a snapshot (none when it is not there).
template <typename Record>
std::vector<Record> RecordsIn(const TreeSnapshot& tree, const std::string& relative) {
  std::vector<Record> records;
  auto found = tree.find(relative);
  if (found == tree.end()) return records;
  const std::string& bytes = found->second.Bytes;
  records.resize(bytes.size() / Record::Size);
  for (size_t i = 0; i < records.size(); ++i) {
    std::copy_n(bytes.data() + i * Record::Size, Record::Size, reinterpret_cast<char*>(records[i].Bytes.data()));
  }
  return records;
}

// "" when both hold the same paths with the same bytes (time stamps and modes
// are not compared); else one line per difference.
std::string DescribeDifferences(const TreeSnapshot& expected, const TreeSnapshot& actual);

// The build of the program with the fault switch (zelk-faults): the
// installed zelk never reads ZELK_FAULT.
inline const std::string FaultsBinary = ZELK_FAULTS_BINARY;
RunResult RunZelkWithFaults(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env = {});

// The ZELK_FAULT values.
std::string KillAt(int64_t n);
std::string FailAt(int64_t n, int dosError);
std::string FailFrom(int64_t n, int dosError);

struct Baseline {
  RunResult Run;
  TreeSnapshot After;
  int64_t Changes = 0;  // file changes the run made, the fault points there are
};

// Restores the initial tree and runs without a fault, counting the changes
// (with zelk-faults, or the given copy of it).
Baseline RunUndisturbed(const TestBbs& bbs, const TreeSnapshot& initial, const std::vector<std::string>& args,
                        const EnvChanges& env = {}, const std::string& program = "");

struct CrashOutcome {
  RunResult Faulted;     // the run with the fault (exit code 137 when killed)
  TreeSnapshot Between;  // the tree the faulted run left
  RunResult Rerun;       // the run after it, undisturbed
  TreeSnapshot After;    // the tree the re-run left
};

// Restores the initial tree, runs with ZELK_FAULT=faultSpec, then runs again
// without (with rerunArgs, or the same args when empty). The faulted run is
// zelk-faults', the re-run the installed build's, unless a program (a copy of
// zelk-faults, see CopyProgram) is given for both.
CrashOutcome RunFaultedThenRerun(const TestBbs& bbs, const TreeSnapshot& initial, const std::vector<std::string>& args,
                                 const std::string& faultSpec, const EnvChanges& env = {},
                                 const std::vector<std::string>& rerunArgs = {}, const std::string& program = "");

// 1, 1 + step, 1 + 2 step, ... up to count, and count itself.
std::vector<int64_t> FaultPoints(int64_t count, int64_t step);

// Power lost at the Nth change: what no flush made durable is gone, then the
// process dies as by SIGKILL (see src/host/power_loss.h). DataLostAt: the
// same, but every change of a directory entry survives, only file data no
// fsync covered is lost. DataKeptAt: as DataLostAt, but the data of the files
// whose name ends in `end` survives.
std::string PowerLossAt(int64_t n);
std::string DataLostAt(int64_t n);
std::string DataKeptAt(int64_t n, const std::string& end);

// The tree with the upload date of every record of every listing (.FB) set
// to 0: an import stamps its records with the time of the run, so a re-run
// after a crash stamps them later than the undisturbed run did.
TreeSnapshot WithoutUploadDates(TreeSnapshot tree);

// "" when every listing (.FB), extended-description file (.FBE) and
// FILES.IDX in the tree holds whole records; else one line per file that
// ends inside one.
std::string PartialRecords(const TreeSnapshot& tree);

// A power-loss sweep over one option set:
//
//   PowerLossSweep sweep;
//   sweep.Args = {"/I"};
//   sweep.CheckAfterCrash = [](const TreeSnapshot& t) { return NothingLost(t); };
//   PowerLossResult r = PowerLossAtEveryChange(bbs, initial, sweep);
//   EXPECT_EQ(r.Problems, "");
//
// At every change N (or every Step-th, and the last), for each mode, the tree
// is restored, the run loses its power at N (it must end as killed), the tree it left is
// checked, the program (the installed build, without the switch) runs again
// with RerunArgs and must exit 0, and the tree after it is checked. Both
// trees must hold whole records (PartialRecords).
struct PowerLossSweep {
  std::vector<std::string> Args;
  std::vector<std::string> RerunArgs;  // empty: Args again
  EnvChanges Env;
  std::string Program;  // empty: as RunFaultedThenRerun chooses
  int64_t Step = 1;
  // powerloss loses unflushed names too, datalost keeps them: between them
  // a flush missing before a rename or delete and one missing after it.
  std::vector<std::string> Modes = {"powerloss", "datalost"};
  // And datakept:N:END for each end given (".FB", ".FBE", "FILES.IDX"): the
  // unflushed data of that file survives, the others' is lost, which shows
  // an order between two files that no flush holds.
  std::vector<std::string> DataKeptOf;
  // What must hold of the tree the crash left: "" when it does. Optional.
  std::function<std::string(const TreeSnapshot& afterCrash)> CheckAfterCrash;
  // What must hold after the re-run: "" when it does. When not given, the
  // tree must equal the undisturbed run's byte for byte.
  std::function<std::string(const TreeSnapshot& undisturbed, const TreeSnapshot& afterRerun)> CheckAfterRerun;
};

struct PowerLossResult {
  Baseline Base;         // the undisturbed run
  int64_t Points = 0;    // the crashes tried (changes times modes)
  std::string Problems;  // "" when all held; else lines "powerloss:N: ..."
};

PowerLossResult PowerLossAtEveryChange(const TestBbs& bbs, const TreeSnapshot& initial, const PowerLossSweep& sweep);

}  // namespace testlib
