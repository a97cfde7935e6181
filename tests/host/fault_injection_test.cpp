// The fault switch: its parsing in the process, its effects on a real run
// (count, kill, fail), and what the power-loss mode keeps and loses.
#include "host/faults/fault_injection.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "host/faults/power_loss.h"
#include "host/files/file_ops.h"
#include "host/files/record_file.h"
#include "host/files/record_run.h"
#include "temp_tree.h"
#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;

namespace {

// The answers of the first `calls` checks under one ZELK_FAULT value.
std::vector<int> Answers(const char* spec, int calls) {
  if (spec) setenv("ZELK_FAULT", spec, 1);
  else unsetenv("ZELK_FAULT");
  InitFaultInjection();
  std::vector<int> answers;
  for (int k = 0; k < calls; ++k) answers.push_back(FaultCheck({}));
  unsetenv("ZELK_FAULT");
  InitFaultInjection();
  return answers;
}

}  // namespace

TEST(FaultInjection, ParsesTheSwitchAndAnswersEachCheck) {
  using V = std::vector<int>;
  EXPECT_EQ(Answers(nullptr, 3), (V{0, 0, 0}));
  EXPECT_EQ(Answers("fail:2:101", 4), (V{0, 101, 0, 0}));
  EXPECT_EQ(Answers("failfrom:2:100", 4), (V{0, 100, 100, 100}));
  EXPECT_EQ(Answers("count:/dev/null", 3), (V{0, 0, 0}));
  EXPECT_EQ(Answers("powerloss:9", 3), (V{0, 0, 0}));
  EXPECT_EQ(Answers("datalost:9", 3), (V{0, 0, 0}));
  EXPECT_EQ(Answers("datakept:9:.FB", 3), (V{0, 0, 0}));
  // Values that do not parse leave the switch off rather than guessing.
  for (const char* bad : {"", "kill", "kill:0", "kill:x", "fail:1", "fail:1:0", "fail:1:300", "count:", "boom:1",
                          "fail:-1:101", "powerloss:", "powerloss:0", "datakept:9", "datakept:9:"}) {
    EXPECT_EQ(Answers(bad, 2), (V{0, 0})) << bad;
    EXPECT_FALSE(FaultInjectionOn) << bad;
  }
}

TEST(FaultInjection, CountsKillsAndFailsARealRun) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteRecords(bbs.Host("BBS/AREA1.FB"),
               std::vector<FileRecord>{MakeFileRecord("B.ZIP", "second"), MakeFileRecord("A.ZIP", "first")});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  TreeSnapshot initial = SnapshotTree(bbs);

  Baseline base = RunUndisturbed(bbs, initial, {"/S"});
  ASSERT_EQ(base.Run.ExitCode, 0) << base.Run.Output;
  // At least the two records written back by the pass and the sorted copy.
  EXPECT_GE(base.Changes, 4);

  // Killed before its first change, the run leaves everything as it was.
  CrashOutcome killed = RunFaultedThenRerun(bbs, initial, {"/S"}, KillAt(1));
  EXPECT_EQ(killed.Faulted.ExitCode, 128 + 9);
  EXPECT_EQ(DescribeDifferences(initial, killed.Between), "");
  EXPECT_EQ(killed.Rerun.ExitCode, 0) << killed.Rerun.Output;
  EXPECT_EQ(DescribeDifferences(base.After, killed.After), "");

  // A failed change ends the run through the run-time error line.
  CrashOutcome full = RunFaultedThenRerun(bbs, initial, {"/S"}, FailAt(1, 101));
  EXPECT_EQ(full.Faulted.ExitCode, 101);
  EXPECT_NE(full.Faulted.Output.find("Runtime error 101"), std::string::npos) << full.Faulted.Output;

  // The installed build has no switch: the same kill changes nothing there.
  RestoreTree(bbs, initial);
  RunResult installed = RunZelk(bbs, {"/S"}, {{"ZELK_FAULT", KillAt(1)}});
  EXPECT_EQ(installed.ExitCode, 0) << installed.Output;
  EXPECT_EQ(DescribeDifferences(base.After, SnapshotTree(bbs)), "");

  EXPECT_EQ(FaultPoints(7, 3), (std::vector<int64_t>{1, 4, 7}));
  EXPECT_EQ(FaultPoints(8, 3), (std::vector<int64_t>{1, 4, 7, 8}));
}

namespace {

// One step of a script the power-loss cases run on drive Q:, words split at
// blanks: "write NAME OFFSET TEXT", "append NAME TEXT", "truncate NAME
// LENGTH", "create NAME", "flush NAME", "flushdir NAME" (the directory NAME
// is or would be in), "rename FROM TO", "delete NAME", "mkdir NAME", "rmdir NAME". Files
// are opened on first use and stay open. Returns 0 or the failing step's
// error.
int RunStep(const std::string& step, std::map<std::string, RecordFile>& open) {
  std::istringstream words(step);
  std::string verb, name, arg;
  words >> verb >> name >> arg;
  CountedString dos = "Q:\\" + name;
  RecordFile& file = open[name];
  auto opened = [&] { return IsOpen(file) ? 0 : OpenRecordFile(file, dos, 1); };
  if (verb == "create") return CreateRecordFile(file, dos, 1);
  if (verb == "rename") return RenameDosFile(dos, CountedString("Q:\\" + arg));
  if (verb == "delete") return DeleteDosFile(dos);
  if (verb == "mkdir") return MakeDosDirectory(dos);
  if (verb == "rmdir") return RemoveDosDirectory(dos);
  if (verb == "flushdir") {
    RecordFile any;  // only the name tells which directory
    any.HostPath = std::string(std::getenv("ZELK_DRIVE_Q")) + name;
    return TryFlushDirectoryOf(any);
  }
  if (int err = opened()) return err;
  if (verb == "flush") return TryFlushRecordFile(file);
  if (verb == "truncate") {
    SeekRecord(file, std::stoll(arg));
    return TryTruncateAtPosition(file);
  }
  if (verb == "append") {
    int64_t first = 0;
    return TryAppendRecordRun(file, arg.data(), int64_t(arg.size()), first);
  }
  std::string text;
  words >> text;
  if (verb == "write") return TryWriteRecordsAt(file, std::stoll(arg), int64_t(text.size()), text.data());
  return 1;
}

// Every name under the tree with its bytes, hidden names included:
// "NAME=bytes" or "DIR/", sorted, separated by blanks.
std::string Listing(const TempTree& tree) {
  std::vector<std::string> lines;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Root)) {
    std::string relative = std::filesystem::relative(entry.path(), tree.Root).string();
    lines.push_back(entry.is_directory() ? relative + "/" : relative + "=" + tree.Content(relative));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

struct PowerLossCase {
  const char* What;
  std::vector<std::string> Steps;
  std::string AfterCrash;  // the listing once the power is gone after the steps
  // The listing when only data is lost (datalost:N); empty: as AfterCrash.
  std::string AfterDataLost = {};
};

// Runs the steps in a child process with the power lost at the first change
// after them (crash), or with the process ending by its own exit path.
// Returns the child's wait status.
int RunScript(const TempTree& tree, const std::vector<std::string>& steps, bool crash,
              const std::string& fault = "powerloss:1000") {
  pid_t child = fork();
  if (child == 0) {
    setenv("ZELK_DRIVE_Q", tree.Root.c_str(), 1);
    setenv("ZELK_FAULT", fault.c_str(), 1);
    InitFaultInjection();
    std::map<std::string, RecordFile> open;
    for (const std::string& step : steps) {
      if (RunStep(step, open) != 0) _exit(3);
    }
    if (!crash) {
      ReportFaultCount();
      _exit(PowerLossPending() == 0 ? 0 : 4);
    }
    // Changes that change nothing, until the thousandth takes the power.
    for (;;) FaultCheck({.Kind = FaultChangeKind::Flush});
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

// In the initial tree OLD holds "old bytes", SUB is a directory holding
// KEPT, and EMPTY an empty directory. Each case runs under powerloss:N and
// under datalost:N.
TEST(PowerLoss, KeepsWhatWasFlushedAndLosesTheRest) {
  const char* initial = "EMPTY/ OLD=old bytes SUB/ SUB/KEPT=k";
  const std::vector<PowerLossCase> cases = {
      {"a write not flushed", {"write OLD 0 NEW"}, initial},
      {"a flushed write", {"write OLD 0 NEW", "flush OLD"}, "EMPTY/ OLD=NEW bytes SUB/ SUB/KEPT=k"},
      {"a write after the flush",
       {"write OLD 0 NEW", "flush OLD", "write OLD 4 XXXXXXXXX"},
       "EMPTY/ OLD=NEW bytes SUB/ SUB/KEPT=k"},
      {"a flush of another file", {"write OLD 0 NEW", "flush SUB/KEPT"}, initial},
      {"an append not flushed", {"append OLD +tail"}, initial},
      {"a flushed append", {"append OLD +tail", "flush OLD"}, "EMPTY/ OLD=old bytes+tail SUB/ SUB/KEPT=k"},
      {"a cut not flushed", {"truncate OLD 3"}, initial},
      {"a flushed cut", {"truncate OLD 3", "flush OLD"}, "EMPTY/ OLD=old SUB/ SUB/KEPT=k"},
      {"a cut, then a write past it",
       {"truncate OLD 1", "write OLD 5 zz", "flush OLD", "truncate OLD 0"},
       std::string("EMPTY/ OLD=o\0\0\0\0zz SUB/ SUB/KEPT=k", 34)},
      {"a new file flushed, its directory not",
       {"create NEW", "write NEW 0 data", "flush NEW"},
       initial,
       "EMPTY/ NEW=data OLD=old bytes SUB/ SUB/KEPT=k"},
      {"a new file whose directory is flushed, its data not",
       {"create NEW", "write NEW 0 data", "flushdir NEW"},
       "EMPTY/ NEW= OLD=old bytes SUB/ SUB/KEPT=k"},
      {"a new file with both flushed",
       {"create NEW", "write NEW 0 data", "flush NEW", "flushdir NEW"},
       "EMPTY/ NEW=data OLD=old bytes SUB/ SUB/KEPT=k"},
      {"an existing file emptied by a create", {"create OLD", "write OLD 0 x", "flushdir OLD"}, initial},
      {"a delete not flushed", {"delete OLD"}, initial, "EMPTY/ SUB/ SUB/KEPT=k"},
      {"a flushed delete", {"delete OLD", "flushdir SUB/KEPT", "flushdir X"}, "EMPTY/ SUB/ SUB/KEPT=k"},
      {"a delete flushed in another directory", {"delete OLD", "flushdir SUB/KEPT"}, initial, "EMPTY/ SUB/ SUB/KEPT=k"},
      {"a rename not flushed, the data flushed under the new name",
       {"rename OLD REN", "write REN 0 NEW", "flush REN"},
       "EMPTY/ OLD=NEW bytes SUB/ SUB/KEPT=k",
       "EMPTY/ REN=NEW bytes SUB/ SUB/KEPT=k"},
      {"a flushed rename", {"rename OLD REN", "flushdir REN"}, "EMPTY/ REN=old bytes SUB/ SUB/KEPT=k"},
      {"a rename to another directory, one of the two flushed",
       {"rename OLD SUB/OLD", "flushdir SUB/OLD"},
       initial,
       "EMPTY/ SUB/ SUB/KEPT=k SUB/OLD=old bytes"},
      {"a rename to another directory, both flushed",
       {"rename OLD SUB/OLD", "flushdir SUB/OLD", "flushdir X"},
       "EMPTY/ SUB/ SUB/KEPT=k SUB/OLD=old bytes"},
      {"a new directory not flushed, a file in it flushed",
       {"mkdir NEWDIR", "create NEWDIR/F", "write NEWDIR/F 0 f", "flush NEWDIR/F", "flushdir NEWDIR/F"},
       initial,
       "EMPTY/ NEWDIR/ NEWDIR/F=f OLD=old bytes SUB/ SUB/KEPT=k"},
      {"a new directory flushed", {"mkdir NEWDIR", "flushdir X"}, "EMPTY/ NEWDIR/ OLD=old bytes SUB/ SUB/KEPT=k"},
      {"a directory removed, not flushed", {"rmdir EMPTY"}, initial, "OLD=old bytes SUB/ SUB/KEPT=k"},
      {"a directory emptied and removed", {"delete SUB/KEPT", "rmdir SUB"}, initial, "EMPTY/ OLD=old bytes"},
      {"a directory removed and flushed", {"rmdir EMPTY", "flushdir X"}, "OLD=old bytes SUB/ SUB/KEPT=k"},
      {"a delete, then a new file of the same name",
       {"delete OLD", "create OLD", "write OLD 0 n", "flush OLD"},
       initial,
       "EMPTY/ OLD=n SUB/ SUB/KEPT=k"},
  };
  for (const PowerLossCase& c : cases) {
    for (const char* mode : {"powerloss", "datalost"}) {
      SCOPED_TRACE(std::string(mode) + ": " + c.What);
      TempTree tree;
      tree.File("OLD", "old bytes");
      tree.Dir("SUB");
      tree.File("SUB/KEPT", "k");
      tree.Dir("EMPTY");
      ASSERT_EQ(Listing(tree), initial);
      int status = RunScript(tree, c.Steps, true, std::string(mode) + ":1000");
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      bool dataOnly = std::string(mode) == "datalost" && !c.AfterDataLost.empty();
      EXPECT_EQ(Listing(tree), dataOnly ? c.AfterDataLost : c.AfterCrash);
    }
  }
}

// datakept:N:END keeps the unflushed data of the files whose name ends so,
// in any letter case, and loses the others'.
TEST(PowerLoss, KeepsTheDataOfTheNamedFilesOnly) {
  TempTree tree;
  tree.File("OLD", "old bytes");
  tree.Dir("SUB");
  tree.File("SUB/KEPT", "k");
  int status = RunScript(tree, {"write OLD 0 NEW", "append SUB/KEPT +k", "create NEW", "write NEW 0 n"}, true,
                         "datakept:1000:/kept");
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(Listing(tree), "NEW= OLD=old bytes SUB/ SUB/KEPT=k+k");
}

// A run that ends by its own exit path keeps every change, and the names
// kept for deletes go.
TEST(PowerLoss, ANormalExitKeepsEverything) {
  TempTree tree;
  tree.File("OLD", "old bytes");
  tree.File("GONE", "g");
  int status = RunScript(tree, {"write OLD 0 NEW", "delete GONE", "create NEW", "rename NEW REN"}, false);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Listing(tree), "OLD=NEW bytes REN=");
}
