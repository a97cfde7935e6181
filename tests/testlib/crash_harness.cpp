/*
 * Cuts a program run short with an injected fault, runs the program again and compares the files
 * left on disk with those of an undisturbed run. A tree is held in memory as a map from path to
 * bytes, mode and time stamp, and is written back before the undisturbed run and before each
 * faulted one, so they start from the same state. A power-loss sweep first counts the changes of
 * an undisturbed run, turns the count into fault points, then crashes and re-runs at each of them.
 * Problems are gathered as text; empty text means that the checks held.
 */
#include "testlib/crash_harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "bbsdata/file_index.h"

namespace testlib {

namespace fs = std::filesystem;

namespace {

const char* const DumpName = ".screen.dump";
const char* const CountName = ".fault.count";

// The whole relative path must match, so a file of the same name in a subdirectory still belongs
// to the tree.
bool RunArtefact(const std::string& relative) { return relative == DumpName || relative == CountName; }

int64_t MtimeOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

void SetMtime(const std::string& path, int64_t nanos) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(nanos / 1000000000);
  times[1].tv_nsec = long(nanos % 1000000000);
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The run-time error line of a run's output, else its last line.
std::string LastErrorLine(const std::string& output) {
  size_t at = output.rfind("Runtime error");
  if (at == std::string::npos) {
    // Trailing spaces and newlines are skipped before the start of the last line is looked for:
    // "a\nb\n\n" gives "b", and output of nothing else gives "".
    size_t end = output.find_last_not_of("\n ");
    if (end == std::string::npos) return "";
    at = output.rfind('\n', end);
    at = at == std::string::npos ? 0 : at + 1;
  }
  return output.substr(at, output.find('\n', at) - at);
}

// What went wrong in one crash of a sweep and the run after it, each line
// starting with the fault.
std::string PowerLossProblems(const TestBbs& bbs, const TreeSnapshot& initial, const PowerLossSweep& sweep,
                              const TreeSnapshot& undisturbed, const std::string& fault) {
  CrashOutcome out = RunFaultedThenRerun(bbs, initial, sweep.Args, fault, sweep.Env, sweep.RerunArgs, sweep.Program);
  std::string problems;
  // 128 + 9 = 137 stands for a process killed by SIGKILL. A run that finished or failed by itself
  // is reported here, and the checks below still go on.
  if (out.Faulted.ExitCode != 128 + 9) {
    problems += "the run exited " + std::to_string(out.Faulted.ExitCode) + ", not killed\n";
  }
  problems += PartialRecords(out.Between);
  if (sweep.CheckAfterCrash) problems += sweep.CheckAfterCrash(out.Between);
  if (out.Rerun.ExitCode != 0) {
    problems +=
        "the re-run exited " + std::to_string(out.Rerun.ExitCode) + ": " + LastErrorLine(out.Rerun.Output) + "\n";
  }
  problems += PartialRecords(out.After);
  problems += sweep.CheckAfterRerun ? sweep.CheckAfterRerun(undisturbed, out.After)
                                    : DescribeDifferences(undisturbed, out.After);
  if (problems.empty()) return "";
  // The loop below emits text only up to a newline, so a last line without one would be dropped.
  // With the fault "powerloss:3", "a\nb\n" becomes "powerloss:3: a\npowerloss:3: b\n".
  if (problems.back() != '\n') problems += '\n';
  std::string tagged;
  size_t start = 0;
  for (size_t end = problems.find('\n'); end != std::string::npos; end = problems.find('\n', start)) {
    tagged += fault + ": " + problems.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return tagged;
}

}  // namespace

TreeSnapshot SnapshotTree(const TestBbs& bbs) {
  TreeSnapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(bbs.Root)) {
    std::string relative = fs::relative(entry.path(), bbs.Root).string();
    if (RunArtefact(relative)) continue;
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    SnapshotFile file;
    file.MtimeNanos = MtimeOf(st);
    file.Mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode)) {
      snapshot[relative + "/"] = file;
    } else {
      file.Bytes = ReadBytes(entry.path().string());
      snapshot[relative] = file;
    }
  }
  return snapshot;
}

void RestoreTree(const TestBbs& bbs, const TreeSnapshot& snapshot) {
  // Paths are gathered first and deleted afterwards, because removing entries during the walk
  // would pull directories from under the iterator.
  std::vector<fs::path> extra;
  for (const auto& entry : fs::recursive_directory_iterator(bbs.Root)) {
    std::string relative = fs::relative(entry.path(), bbs.Root).string();
    if (RunArtefact(relative)) continue;
    // The slash makes the kind part of the key: a directory "A" where the snapshot has a file "A"
    // gives "A/", is not found there and is removed, which makes room for the file.
    std::string key = entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative;
    if (snapshot.count(key) == 0) extra.push_back(entry.path());
  }
  for (const fs::path& path : extra) {
    std::error_code ec;
    // Emptying a directory needs write and search permission on it, so they are added first.
    // Errors are ignored, as a path may already have gone with its parent directory.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  // Directories first (the map orders "A/" before "A/x"), their stamps last.
  for (const auto& [relative, file] : snapshot) {
    std::string path = bbs.Host(relative);
    if (relative.back() == '/') {
      fs::create_directories(path);
      continue;
    }
    // A file that is read-only in the snapshot must be writable while its bytes are put back. The
    // stamp comes last because writing changes it.
    chmod(path.c_str(), 0600);
    WriteBytes(path, file.Bytes);
    chmod(path.c_str(), file.Mode);
    SetMtime(path, file.MtimeNanos);
  }
  // Backwards through the map, "A/x/" comes before "A/", so a parent gets its final mode only
  // after what lies below it. Stamps wait until here because creating or removing an entry changes
  // the modification time of its directory.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (it->first.back() != '/') continue;
    std::string path = bbs.Host(it->first);
    chmod(path.c_str(), it->second.Mode);
    SetMtime(path, it->second.MtimeNanos);
  }
}

std::string DescribeDifferences(const TreeSnapshot& expected, const TreeSnapshot& actual) {
  std::string text;
  for (const auto& [path, file] : expected) {
    auto found = actual.find(path);
    if (found == actual.end()) {
      text += "missing: " + path + "\n";
      continue;
    }
    const std::string& a = file.Bytes;
    const std::string& b = found->second.Bytes;
    if (a == b) continue;
    // When one text is the start of the other, this stops at the shorter length: "abc" against
    // "abcd" differs at byte 3.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    text += "differs: " + path + " (" + std::to_string(a.size()) + " bytes expected, " + std::to_string(b.size()) +
            " found, first difference at byte " + std::to_string(at) + ")\n";
  }
  for (const auto& [path, file] : actual) {
    if (expected.count(path) == 0) text += "extra: " + path + "\n";
  }
  return text;
}

RunResult RunZelkWithFaults(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env) {
  return RunProgram(FaultsBinary, bbs, args, env);
}

std::string KillAt(int64_t n) { return "kill:" + std::to_string(n); }
std::string FailAt(int64_t n, int dosError) { return "fail:" + std::to_string(n) + ":" + std::to_string(dosError); }
std::string FailFrom(int64_t n, int dosError) {
  return "failfrom:" + std::to_string(n) + ":" + std::to_string(dosError);
}

Baseline RunUndisturbed(const TestBbs& bbs, const TreeSnapshot& initial, const std::vector<std::string>& args,
                        const EnvChanges& env, const std::string& program) {
  RestoreTree(bbs, initial);
  SetBackExtDescFiles(bbs.Root, 3600);
  // A count left by an earlier run is deleted, or it would be taken for this run's if this one
  // wrote none.
  std::string countPath = bbs.Host(CountName);
  ::unlink(countPath.c_str());
  EnvChanges withCount = env;
  withCount["ZELK_FAULT"] = "count:" + countPath;
  Baseline base;
  base.Run = RunProgram(program.empty() ? FaultsBinary : program, bbs, args, withCount);
  base.After = SnapshotTree(bbs);
  std::string count = ReadBytes(countPath);
  if (count.empty()) throw std::runtime_error("the run wrote no count of its changes");
  base.Changes = std::stoll(count);
  ::unlink(countPath.c_str());
  return base;
}

CrashOutcome RunFaultedThenRerun(const TestBbs& bbs, const TreeSnapshot& initial, const std::vector<std::string>& args,
                                 const std::string& faultSpec, const EnvChanges& env,
                                 const std::vector<std::string>& rerunArgs, const std::string& program) {
  RestoreTree(bbs, initial);
  // Each run finds the BBS quiet, as the undisturbed ones do: the run cut
  // off is the last to have written the files.
  SetBackExtDescFiles(bbs.Root, 3600);
  EnvChanges faulted = env;
  faulted["ZELK_FAULT"] = faultSpec;
  CrashOutcome outcome;
  outcome.Faulted = RunProgram(program.empty() ? FaultsBinary : program, bbs, args, faulted);
  outcome.Between = SnapshotTree(bbs);
  EnvChanges clean = env;
  // The re-run must carry no fault: a given program is used for both runs, and env itself could
  // hold a ZELK_FAULT.
  clean["ZELK_FAULT"] = std::nullopt;
  SetBackExtDescFiles(bbs.Root, 3600);
  outcome.Rerun = RunProgram(program.empty() ? ZELK_BINARY : program, bbs, rerunArgs.empty() ? args : rerunArgs, clean);
  outcome.After = SnapshotTree(bbs);
  return outcome;
}

std::string PowerLossAt(int64_t n) { return "powerloss:" + std::to_string(n); }
std::string DataLostAt(int64_t n) { return "datalost:" + std::to_string(n); }
std::string DataKeptAt(int64_t n, const std::string& end) { return "datakept:" + std::to_string(n) + ":" + end; }

namespace {

std::string UpperCase(std::string text) {
  for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace

// Works on its own copy, so the caller's snapshot keeps its dates. A tail shorter than a record is
// left as it is.
TreeSnapshot WithoutUploadDates(TreeSnapshot tree) {
  for (auto& [path, file] : tree) {
    if (!UpperCase(path).ends_with(".FB")) continue;
    for (size_t at = 0; at + FileRecord::Size <= file.Bytes.size(); at += FileRecord::Size) {
      FileRecord record;
      std::copy_n(file.Bytes.data() + at, FileRecord::Size, reinterpret_cast<char*>(record.Bytes.data()));
      record.SetUploadDate(0);
      std::copy_n(reinterpret_cast<const char*>(record.Bytes.data()), FileRecord::Size, file.Bytes.data() + at);
    }
  }
  return tree;
}

std::string PartialRecords(const TreeSnapshot& tree) {
  std::string text;
  for (const auto& [path, file] : tree) {
    std::string upper = UpperCase(path);
    // Size 0 marks a file without records and keeps the remainder below from being taken. An empty
    // file passes, and a name such as MYFILES.IDX is not matched.
    size_t size = 0;
    if (upper.ends_with(".FB")) size = FileRecord::Size;
    else if (upper.ends_with(".FBE")) size = ExtDescRecord::Size;
    else if (upper.ends_with("/FILES.IDX") || upper == "FILES.IDX") size = IndexRecord::Size;
    if (size != 0 && file.Bytes.size() % size != 0) {
      text += "partial record: " + path + " (" + std::to_string(file.Bytes.size()) + " bytes)\n";
    }
  }
  return text;
}

PowerLossResult PowerLossAtEveryChange(const TestBbs& bbs, const TreeSnapshot& initial, const PowerLossSweep& sweep) {
  PowerLossResult result;
  result.Base = RunUndisturbed(bbs, initial, sweep.Args, sweep.Env, sweep.Program);
  if (result.Base.Run.ExitCode != 0) {
    result.Problems =
        "the undisturbed run exited " + std::to_string(result.Base.Run.ExitCode) + "\n" + result.Base.Run.Output;
    return result;
  }
  for (int64_t n : FaultPoints(result.Base.Changes, sweep.Step)) {
    std::vector<std::string> faults;
    // At change 4, the default modes and a DataKeptOf of ".FB" give powerloss:4, datalost:4 and
    // datakept:4:.FB: three points, each from a freshly restored tree.
    for (const std::string& mode : sweep.Modes) faults.push_back(mode + ":" + std::to_string(n));
    for (const std::string& end : sweep.DataKeptOf) faults.push_back(DataKeptAt(n, end));
    for (const std::string& fault : faults) {
      ++result.Points;
      result.Problems += PowerLossProblems(bbs, initial, sweep, result.Base.After, fault);
    }
  }
  return result;
}

// Count 10 and step 4 give 1, 5, 9 and 10. A step below 1 is raised to 1, or the loop would not
// advance; count is tested before back(), which must not be called on an empty list.
std::vector<int64_t> FaultPoints(int64_t count, int64_t step) {
  std::vector<int64_t> points;
  if (step < 1) step = 1;
  for (int64_t n = 1; n <= count; n += step) points.push_back(n);
  if (count >= 1 && points.back() != count) points.push_back(count);
  return points;
}

}  // namespace testlib
