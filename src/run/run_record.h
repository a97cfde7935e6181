// The report of the run under way: begun once the command line is read,
// filled by the area loop, and told by an exit hook that runs after the
// final screen, however the run ends (a fatal or run-time error included).
#pragma once

#include <string>
#include <vector>

#include "bbsdata/area_files.h"
#include "run/command_line.h"
#include "state/area_outcome.h"

// Notes the start (time, options) and hooks the report into the exit path.
void BeginRunReport(const std::vector<std::string>& words, const LongOptions& options);

// A new entry for the area the loop has just read (number, name, listing
// filled in from it); it stays the area under way until EndAreaOutcome.
void BeginAreaOutcome(const AreaFiles& files, const AreaOutcome& soFar);
// The area's pass is over: what it returned takes the entry's place, with
// the entry's number and names kept.
void EndAreaOutcome(AreaOutcome outcome);
// The area was passed over for the reason given.
void SkipAreaOutcome(const char* reason);
