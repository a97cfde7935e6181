// The run report: what a run did, told at its end on standard error in a
// few lines for the operator (and the cron log), and written as one JSON
// object to a file for monitoring. Both come from the same record.
#pragma once

#include <string>
#include <vector>

#include "state/archive_problems.h"
#include "state/area_outcome.h"

struct RunReport {
  bool DryRun = false;
  std::vector<std::string> Options;  // the arguments, as typed
  std::string Started;               // local date and time, "2026-12-25 07:10:03"
  int ExitCode = 0;
  double Seconds = 0;
  // How the run ended: "completed", "ended by a fatal error", "ended by
  // run-time error 5", "stopped by Ctrl-C", "stopped by SIGTERM", ...
  std::string Ending;
  std::vector<AreaOutcome> Areas;               // in FAREAS.DAT order; names in code page 437
  std::vector<ArchiveProblem> ArchiveProblems;  // why archives were not read, once each
};

// What a dry run cannot tell without writing, in words; empty for a real run.
std::vector<std::string> NotKnownInDryRun(const RunReport& report);

// The counts of every area added up.
ChangeCounts ReportTotals(const RunReport& report);

// The plain-text report: when and with which options, per area only what
// changed or why it was passed over (areas outside the /#: range in one
// line), the totals and the time taken. UTF-8, one line per item.
std::string ReportText(const RunReport& report);

// The same as one JSON object (keys dry_run, not_known, exit_code, ended, seconds,
// started, options, areas, totals, archive_problems), UTF-8, ending in a
// line feed.
std::string ReportJson(const RunReport& report);

// A text in code page 437 as UTF-8, for both forms of the report.
std::string Cp437Text(const std::string& text);
// The area's number as the status screen shows it: its position + 1.
int64_t ShownAreaNumber(const AreaOutcome& area);
// The area's name as the status screen shows it (no colour codes), in UTF-8.
std::string ShownAreaName(const AreaOutcome& area);

// The names of the counts as the JSON object spells them, with a pointer
// to each count: the one list both forms walk.
struct CountName {
  const char* Key;    // "offline"
  const char* One;    // what the plain text says after the number 1
  const char* Words;  // and after any other number
  int64_t ChangeCounts::*Count;
};
extern const CountName CountNames[13];
