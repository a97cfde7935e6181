// The JSON form of the run report, the one unit that uses the JSON library.
#include <nlohmann/json.hpp>

#include "run/run_report.h"

// Ordered: the keys come in the order a reader expects, not sorted.
using json = nlohmann::ordered_json;

namespace {

// Unlike the plain text, this keeps counts that are 0, so a monitoring program finds the same keys
// in every report.
json CountsJson(const ChangeCounts& counts) {
  json object = json::object();
  for (const CountName& name : CountNames) object[name.Key] = counts.*name.Count;
  return object;
}

// The nullptr answers become a JSON null, so "no reason" can be told from any text.
json KeptWhyJson(KeptBlocksReason why) {
  switch (why) {
    case KeptBlocksReason::None:
      return nullptr;
    case KeptBlocksReason::UploadMayBeUnderWay:
      return "upload may be on its way";
    case KeptBlocksReason::PackGrew:
      return "pack grew";
    case KeptBlocksReason::NotCut:
      return "end not cut";
  }
  return nullptr;
}

json PassedOverJson(const AreaOutcome& area) {
  json entries = json::array();
  for (const PassedOverEntry& entry : area.PassedOver) {
    // The library makes an object of a braced list only when each element is a pair that starts
    // with a string. An element of another shape would turn the whole entry into an array.
    entries.push_back({{"list", Cp437Text(entry.List)},
                       {"line", entry.Line},
                       {"name", Cp437Text(entry.Name)},
                       {"reason", entry.Reason}});
  }
  return entries;
}

json AreaJson(const AreaOutcome& area) {
  // Made an array explicitly, so that an area without warnings shows [] and not null.
  json warnings = json::array();
  for (const std::string& warning : area.Warnings) warnings.push_back(warning);
  // Every area has the same keys, skipped or not; a reason that does not apply is null. The
  // position counts from 0 and the number from 1, so position 0 goes with number 1. Both branches
  // of a choice are wrapped in json because nullptr and a string have no common type.
  return {
      {"number", ShownAreaNumber(area)},
      {"position", area.Position},
      {"name", ShownAreaName(area)},
      {"listing", Cp437Text(area.Listing)},
      {"skipped", area.Skipped.empty() ? json(nullptr) : json(area.Skipped)},
      {"warnings", warnings},
      {"changed", CountsJson(area.Changed)},
      {"passed_over", PassedOverJson(area)},
      {"sorted", area.Sorted},
      {"moved", area.Moved},
      {"not_sorted", area.NoSpaceToSort ? json("no space") : json(nullptr)},
      {"blocks_dropped", area.BlocksDropped},
      {"blocks_kept", area.BlocksKept},
      {"blocks_kept_why", KeptWhyJson(area.KeptWhy)},
      {"pack_put_off", area.PackPutOff},
  };
}

json ArchiveProblemJson(const ArchiveProblem& problem) {
  json names = json::array();
  // Numbered as the areas are: from 1 like the screen, with the position /#: takes.
  for (const ArchiveName& name : problem.Names) {
    // Position 4 is written as area 5; the cast comes first so that the addition is done in 64
    // bits.
    names.push_back(
        {{"area", int64_t(name.Position) + 1}, {"position", name.Position}, {"name", Cp437Text(name.Name)}});
  }
  // Any kind other than NoEntry is reported as "cannot_run". Without an entry there is no command
  // to name, so command and reason are then null.
  bool noEntry = problem.Kind == ArchiveProblemKind::NoEntry;
  return {
      {"problem", noEntry ? "no_entry" : "cannot_run"},
      {"extension", Cp437Text(problem.Extension)},
      {"command", noEntry ? json(nullptr) : json(Cp437Text(problem.Command))},
      {"reason", noEntry ? json(nullptr) : json(problem.Reason)},
      {"archives", problem.Archives},
      {"names", names},
  };
}

}  // namespace

std::string ReportJson(const RunReport& report) {
  json areas = json::array();
  for (const AreaOutcome& area : report.Areas) areas.push_back(AreaJson(area));
  json options = json::array();
  for (const std::string& option : report.Options) options.push_back(option);
  // Starts with the counts under their table names; "moved" and "blocks_dropped" are added below
  // and so come after them, since the object keeps the order of insertion.
  json totals = CountsJson(ReportTotals(report));
  int64_t blocks = 0, moved = 0;
  for (const AreaOutcome& area : report.Areas) {
    blocks += area.BlocksDropped;
    moved += area.Moved;
  }
  totals["moved"] = moved;
  totals["blocks_dropped"] = blocks;
  json problems = json::array();
  for (const ArchiveProblem& problem : report.ArchiveProblems) problems.push_back(ArchiveProblemJson(problem));
  json object = {
      {"dry_run", report.DryRun},
      {"not_known", NotKnownInDryRun(report)},
      {"exit_code", report.ExitCode},
      {"ended", report.Ending},
      {"seconds", report.Seconds},
      {"started", report.Started},
      {"options", options},
      {"areas", areas},
      {"totals", totals},
      {"archive_problems", problems},
  };
  // Texts that are not UTF-8 (a warning naming a host file) are mended, never refused.
  return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
