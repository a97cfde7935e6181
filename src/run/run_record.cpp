#include "run/run_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bbsdata/area_files.h"
#include "host/files/replace_file.h"
#include "host/process/exit_chain.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "run/run_report.h"
#include "state/archive_problems.h"
#include "state/area_outcome.h"

namespace {

struct RunRecord {
  RunReport Report;
  bool Quiet = false;
  std::string ReportFile;
  uint64_t StartMillis = 0;
  bool AreaUnderWay = false;
  const AreaOutcome* SoFar = nullptr;  // what the area under way has counted, while AreaUnderWay
  const std::vector<ArchiveProblem>* ArchiveProblems = nullptr;  // the run's, gathered by the imports
};

// The exit hook has no arguments: what it tells is kept here, from the
// start of the report to the end of the process.
RunRecord Record;

std::string DateTimeText(const DosDateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", int(t.Year), unsigned(t.Month), unsigned(t.Day),
                unsigned(t.Hour), unsigned(t.Minute), unsigned(t.Second));
  return text;
}

// The pass's outcome in the entry's place, the entry's number and names kept.
void TakeOutcome(AreaOutcome& entry, AreaOutcome outcome) {
  outcome.Position = entry.Position;
  outcome.Name = std::move(entry.Name);
  outcome.Listing = std::move(entry.Listing);
  entry = std::move(outcome);
}

// In words, from the exit code and the request to end that was acted on.
std::string HowTheRunEnded(int exitCode) {
  std::string signal = EndingBreak();
  if (!signal.empty()) return "stopped by " + signal;
  if (exitCode == 0) return "completed";
  // A fatal error ends the run with 1, which no run-time error uses.
  return exitCode == 1 ? "ended by a fatal error" : "ended by run-time error " + std::to_string(exitCode);
}

void TellRunReport() {
  RunReport& report = Record.Report;
  report.ExitCode = EndingExitCode();
  report.Seconds = double(MonotonicMillis() - Record.StartMillis) / 1000.0;
  if (Record.ArchiveProblems != nullptr) report.ArchiveProblems = *Record.ArchiveProblems;
  if (Record.AreaUnderWay && !report.Areas.empty()) {
    AreaOutcome& entry = report.Areas.back();
    // The counts of what the pass did before the end: each change counted
    // is on disk (or, in a dry run, in its copy).
    TakeOutcome(entry, *Record.SoFar);
    entry.Warnings.push_back("the run ended while this area was worked on");
  }
  report.Ending = HowTheRunEnded(report.ExitCode);
  if (!Record.Quiet) WriteStderr(ReportText(report));
  if (Record.ReportFile.empty()) return;
  if (int err = ReplaceHostFile(Record.ReportFile, ReportJson(report))) {
    WriteStderr("zelk: the report could not be written to " + Record.ReportFile + ": " + std::strerror(err) + "\n");
  }
}

}  // namespace

void BeginRunReport(const std::vector<std::string>& words, const LongOptions& options,
                    const std::vector<ArchiveProblem>& archiveProblems) {
  Record = RunRecord{};
  Record.ArchiveProblems = &archiveProblems;
  Record.StartMillis = MonotonicMillis();
  Record.Report.Started = DateTimeText(NowLocal());
  Record.Report.DryRun = options.DryRun;
  Record.Report.Options = words;
  Record.Quiet = options.Quiet;
  Record.ReportFile = options.ReportFile;
  AddLastExitHook(TellRunReport);
}

void BeginAreaOutcome(const AreaFiles& files, const AreaOutcome& soFar) {
  Record.SoFar = &soFar;
  AreaOutcome outcome;
  outcome.Position = files.AreaNumber;
  outcome.Name = files.CurrentArea.AreaName().Str();
  outcome.Listing = files.CurrentArea.ListingName().Str();
  Record.Report.Areas.push_back(std::move(outcome));
  Record.AreaUnderWay = true;
}

void EndAreaOutcome(AreaOutcome outcome) {
  TakeOutcome(Record.Report.Areas.back(), std::move(outcome));
  Record.AreaUnderWay = false;
}

const std::vector<AreaOutcome>& ReportedAreas() { return Record.Report.Areas; }

void SkipAreaOutcome(const char* reason) {
  Record.Report.Areas.back().Skipped = reason;
  Record.AreaUnderWay = false;
}
