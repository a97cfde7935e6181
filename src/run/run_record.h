// The report of the run under way: begun once the command line is read,
// filled by the area loop, and told by an exit hook that runs after the
// final screen, however the run ends (a fatal or run-time error included).
#pragma once

#include <string>
#include <vector>

#include "bbsdata/area_files.h"
#include "run/command_line.h"
#include "state/archive_problems.h"
#include "state/area_outcome.h"

// Notes the start (time, options) and hooks the report into the exit path.
// The run's archive problems are read when the report is told: the list
// must live until the process ends (start-up's own, which it never leaves).
void BeginRunReport(const std::vector<std::string>& words, const LongOptions& options,
                    const std::vector<ArchiveProblem>& archiveProblems);

// A new entry for the area the loop has just read (number, name, listing
// filled in from it); it stays the area under way until EndAreaOutcome.
void BeginAreaOutcome(const AreaFiles& files, const AreaOutcome& soFar);
// The area's pass is over: what it returned takes the entry's place, with
// the entry's number and names kept.
void EndAreaOutcome(AreaOutcome outcome);
// The area was passed over for the reason given.
void SkipAreaOutcome(const char* reason);

// The entries so far, one per area the loop has read, in its order.
const std::vector<AreaOutcome>& ReportedAreas();
