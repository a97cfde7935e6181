/*
 * Turns one environment setting into a plan and holds each change against it. InitFaultInjection
 * parses into a local plan and installs it in the shared Plan only when the whole value is good.
 * FaultInjected then numbers the changes it is asked about, and the mode decides between going
 * ahead, an error code and the end of the process. The power-loss mode passes changes on to an
 * undo log, which ReportFaultCount empties on a normal exit.
 */
#include "host/faults/fault_injection.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/faults/power_loss.h"

bool FaultInjectionOn = false;

namespace {

enum class FaultMode { Count, Kill, Fail, FailFrom, PowerLoss };

struct FaultPlan {
  FaultMode Mode = FaultMode::Count;
  int64_t At = 0;  // the change, from 1, that the fault hits
  int Error = 0;
  bool NamesKept = false;   // datalost: directory entries survive the crash
  std::string DataKept;     // datakept: the end of the names whose data survives
  bool NewestKept = false;  // lastkept: each file's newest unflushed write survives
  std::string CountPath;
  int64_t Done = 0;  // changes asked for so far
};

FaultPlan Plan;

// A whole decimal number, at least min; false for anything else.
bool ParseNumber(const std::string& text, int64_t min, int64_t& value) {
  // At most 18 digits, so the largest value, 999999999999999999, fits int64_t and the loop cannot
  // overflow.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= min;
}

// Fills plan as it goes, so a refused value can leave it half set: the caller must not use it
// after false.
bool ParsePlan(const std::string& spec, FaultPlan& plan) {
  size_t colon = spec.find(':');
  if (colon == std::string::npos) return false;
  std::string mode = spec.substr(0, colon);
  std::string rest = spec.substr(colon + 1);
  if (mode == "count") {
    plan.Mode = FaultMode::Count;
    plan.CountPath = rest;
    return !rest.empty();
  }
  if (mode == "kill" || mode == "powerloss" || mode == "datalost" || mode == "lastkept") {
    plan.Mode = mode == "kill" ? FaultMode::Kill : FaultMode::PowerLoss;
    plan.NamesKept = mode == "datalost";
    plan.NewestKept = mode == "lastkept";
    return ParseNumber(rest, 1, plan.At);
  }
  if (mode == "datakept") {
    size_t second = rest.find(':');
    // Only the first colon splits, so 3:.dat gives At 3 and DataKept .dat, and the ending may
    // itself hold colons.
    if (second == std::string::npos || second + 1 == rest.size()) return false;
    plan.Mode = FaultMode::PowerLoss;
    plan.NamesKept = true;
    plan.DataKept = rest.substr(second + 1);
    return ParseNumber(rest.substr(0, second), 1, plan.At);
  }
  if (mode != "fail" && mode != "failfrom") return false;
  plan.Mode = mode == "fail" ? FaultMode::Fail : FaultMode::FailFrom;
  size_t second = rest.find(':');
  if (second == std::string::npos) return false;
  int64_t error = 0;
  if (!ParseNumber(rest.substr(0, second), 1, plan.At)) return false;
  if (!ParseNumber(rest.substr(second + 1), 1, error) || error > 255) return false;
  plan.Error = int(error);
  return true;
}

}  // namespace

void InitFaultInjection() {
  PowerLossForget();
  const char* spec = std::getenv("ZELK_FAULT");
  FaultPlan plan;
  FaultInjectionOn = spec != nullptr && ParsePlan(spec, plan);
  if (FaultInjectionOn) Plan = plan;
  // datakept:0:.dat has set both fields before its 0 is refused, hence the test of the switch in
  // each argument.
  PowerLossKeeps(FaultInjectionOn && plan.NamesKept, FaultInjectionOn ? plan.DataKept : "",
                 FaultInjectionOn && plan.NewestKept);
}

int FaultInjected(const FaultChange& change) {
  int64_t n = ++Plan.Done;
  switch (Plan.Mode) {
    case FaultMode::Count:
      return 0;
    case FaultMode::Kill:
      if (n == Plan.At) {
        kill(getpid(), SIGKILL);
        _exit(137);  // not reached: SIGKILL cannot be caught
      }
      return 0;
    case FaultMode::Fail:
      // A retry of the failed change counts as change N + 1 and so goes ahead.
      return n == Plan.At ? Plan.Error : 0;
    case FaultMode::FailFrom:
      return n >= Plan.At ? Plan.Error : 0;
    case FaultMode::PowerLoss:
      // Comes before the note: change N has not happened yet, so the log must hold only earlier
      // changes to undo.
      if (n == Plan.At) PowerLossCrash();
      PowerLossNote(change);
      return 0;
  }
  return 0;
}

void FaultNoted(const FaultChange& change) {
  // Done stays as it is, so this extra write does not shift the numbers of later changes.
  if (Plan.Mode == FaultMode::PowerLoss) PowerLossNote(change);
}

void ReportFaultCount() {
  if (FaultInjectionOn && Plan.Mode == FaultMode::PowerLoss) PowerLossForget();
  if (!FaultInjectionOn || Plan.Mode != FaultMode::Count) return;
  // Opened without asking FaultCheck, so the report does not count itself.
  int fd = open(Plan.CountPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string text = std::to_string(Plan.Done) + "\n";
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
  close(fd);
}

int64_t FaultOperationCount() { return Plan.Done; }
