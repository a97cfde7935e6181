/*
 * Turns the record of a run into the plain-text report, and holds the table of count names and the
 * small converters that the JSON form uses too. ReportText makes one pass over the areas: an area
 * is either counted as out of range, given a line with the reason it was skipped, or added to the
 * totals and given a line only when AreaDoings has something to say. An empty text from
 * CountsText, KeptText or AreaDoings means nothing to report, and the code that receives it tests
 * for that. Nothing is printed here and no state is kept between calls.
 */
#include "run/run_report.h"

#include <cstdio>

#include "host/process/terminal.h"
#include "util/counted_string.h"
#include "util/text.h"

// The order of the rows is the order of the counts in the text and of the keys in the JSON. The
// size 13 stands in the header too: a row taken out without lowering both would leave a last entry
// of null pointers, which the loops over the table would then follow. A new field of ChangeCounts
// appears in neither form until it has a row here.
const CountName CountNames[13] = {
    {"offline", "set offline", "set offline", &ChangeCounts::Offline},
    {"online", "back online", "back online", &ChangeCounts::Online},
    {"size", "size", "sizes", &ChangeCounts::Size},
    {"date", "date", "dates", &ChangeCounts::Date},
    {"points", "points", "points", &ChangeCounts::Points},
    {"formatted", "formatted", "formatted", &ChangeCounts::Formatted},
    {"uppercased", "upper-cased", "upper-cased", &ChangeCounts::Uppercased},
    {"stripped", "colours stripped", "colours stripped", &ChangeCounts::Stripped},
    {"diz", "FILE_ID.DIZ read", "FILE_ID.DIZ read", &ChangeCounts::Diz},
    {"imported", "imported", "imported", &ChangeCounts::Imported},
    {"duplicates", "duplicate passed over", "duplicates passed over", &ChangeCounts::Duplicates},
    {"missing", "missing passed over", "missing passed over", &ChangeCounts::Missing},
    {"refused", "refused", "refused", &ChangeCounts::Rejected},
};

namespace {

// "3 sizes, 2 dates": the counts that are not 0, in the order of the JSON.
std::string CountsText(const ChangeCounts& counts) {
  // With Online at 1 and Missing at 4 this gives "1 back online, 4 missing passed over"; with
  // every count at 0 it stays empty.
  std::string text;
  for (const CountName& name : CountNames) {
    // name.Count is a pointer to a member, so this reads the field of counts that the row stands
    // for.
    int64_t n = counts.*name.Count;
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(n) + " " + (n == 1 ? name.One : name.Words);
  }
  return text;
}

std::string BlocksText(int64_t blocks) {
  return std::to_string(blocks) + (blocks == 1 ? " block" : " blocks") + " dropped by the pack";
}

std::string AreasText(int64_t areas) { return std::to_string(areas) + (areas == 1 ? " area" : " areas"); }

// Parts are joined with "; " because the counts inside one part are already joined with ", ". An
// empty part adds nothing, so KeptText's answer can be passed in untested.
void AddPart(std::string& line, const std::string& part) {
  if (part.empty()) return;
  line += line.empty() ? "" : "; ";
  line += part;
}

// Why the pack left dead blocks in place, in words.
std::string KeptText(const AreaOutcome& area) {
  // There is no default case: the return after the switch answers for a value outside the named
  // ones.
  switch (area.KeptWhy) {
    case KeptBlocksReason::None:
      return "";
    case KeptBlocksReason::UploadMayBeUnderWay:
      return std::to_string(area.BlocksKept) +
             " unreferenced blocks kept: the BBS wrote them lately, an upload may be on its way";
    case KeptBlocksReason::PackGrew:
      return std::to_string(area.BlocksKept) +
             " unreferenced blocks kept: the packed chains outgrew them, the next pack drops them";
    case KeptBlocksReason::NotCut:
      return "the file's end not cut: another program held or grew it, the next pack cuts it";
  }
  return "";
}

// What a processed area did, empty when it changed nothing worth a line.
std::string AreaDoings(const AreaOutcome& area) {
  std::string line = CountsText(area.Changed);
  if (area.BlocksDropped > 0) AddPart(line, BlocksText(area.BlocksDropped));
  AddPart(line, KeptText(area));
  if (area.PackPutOff) AddPart(line, "not packed: another program is writing the extended descriptions");
  if (area.NoSpaceToSort) AddPart(line, "not sorted: no space");
  for (const std::string& warning : area.Warnings) AddPart(line, "warning: " + warning);
  if (area.Sorted && area.Moved > 0) AddPart(line, "sorted, " + std::to_string(area.Moved) + " moved");
  // A sort that moved nothing is told only beside other news. With two sizes changed the line
  // reads "2 sizes; sorted, order unchanged"; with nothing else to tell it stays empty and the
  // area gets no line.
  if (!line.empty() && area.Sorted && area.Moved == 0) AddPart(line, "sorted, order unchanged");
  return line;
}

// What a reason of a passed-over entry means, in words.
const char* PassedOverWords(const std::string& reason) {
  // Reasons are matched by exact spelling. Any other reason gets the last sentence, and
  // PassedOverLines prints the reason itself next to the words.
  if (reason == "duplicate") return "a file of that name is listed already";
  if (reason == "missing") return "no such file in the directory";
  if (reason == "list") return "it names a list the import reads and deletes";
  return "the name is not one plain file of the directory";
}

// One line for each list entry the area's import passed over, under the
// area's line.
std::string PassedOverLines(const AreaOutcome& area) {
  std::string lines;
  for (const PassedOverEntry& entry : area.PassedOver) {
    lines += "  " + Cp437Text(entry.List) + " line " + std::to_string(entry.Line) + ": " + Cp437Text(entry.Name) +
             " passed over (" + entry.Reason + ": " + PassedOverWords(entry.Reason) + ")\n";
  }
  return lines;
}

std::string AreaTitle(const AreaOutcome& area) {
  return "Area " + std::to_string(ShownAreaNumber(area)) + " " + ShownAreaName(area) + " (" + Cp437Text(area.Listing) +
         ")";
}

std::string SecondsText(double seconds) {
  char text[32];
  // Two decimals, so 75.5 becomes "75.50"; snprintf cuts the text at the buffer's size rather than
  // write past it.
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// One line for each archive type or extension whose archives were not read.
std::string ArchiveProblemsText(const std::vector<ArchiveProblem>& problems) {
  std::string text;
  for (const ArchiveProblem& problem : problems) {
    text += "Archives not read: " + Cp437Text(ArchiveProblemText(problem)) + " (" + std::to_string(problem.Archives) +
            (problem.Archives == 1 ? " archive" : " archives") + ")\n";
  }
  return text;
}

std::string OptionsText(const std::vector<std::string>& options) {
  std::string text;
  for (const std::string& option : options) text += (text.empty() ? "" : " ") + option;
  return text;
}

}  // namespace

std::string Cp437Text(const std::string& text) { return Cp437TextToUtf8(text); }

int64_t ShownAreaNumber(const AreaOutcome& area) { return area.Position + 1; }

std::string ShownAreaName(const AreaOutcome& area) {
  // The colour codes are taken out while the name is still in code page 437; only the bare name is
  // converted to UTF-8.
  return Cp437Text(StripColourCodes(CountedString(area.Name)).Str());
}

// The dry run weighs the room on the BBS's disk as it writes
// (host/dry_run_overlay.h): nothing it knows of is left unknown.
std::vector<std::string> NotKnownInDryRun(const RunReport&) { return {}; }

ChangeCounts ReportTotals(const RunReport& report) {
  ChangeCounts totals;
  for (const AreaOutcome& area : report.Areas) totals.Add(area.Changed);
  return totals;
}

std::string ReportText(const RunReport& report) {
  std::string text = "ZELK run report";
  if (report.DryRun) text += " (dry run: nothing on disk was changed; the counts are what a run would change)";
  text += "\n";
  for (const std::string& unknown : NotKnownInDryRun(report)) text += "Not known without writing: " + unknown + "\n";
  text += "Started " + report.Started + " with " + OptionsText(report.Options) + "\n";
  int64_t outOfRange = 0, sorted = 0, processed = 0, blocks = 0, unsorted = 0;
  for (const AreaOutcome& area : report.Areas) {
    // Areas outside the range are only counted here and share one line after the loop, so a run
    // over a few areas is not buried under the others.
    if (area.Skipped == "range") {
      ++outOfRange;
      continue;
    }
    if (!area.Skipped.empty()) {
      text += AreaTitle(area) + ": passed over (" + area.Skipped + ")\n";
      continue;
    }
    ++processed;
    sorted += area.Sorted ? 1 : 0;
    unsorted += area.NoSpaceToSort ? 1 : 0;
    blocks += area.BlocksDropped;
    std::string doings = AreaDoings(area);
    // The passed-over entries hang under the area's line, so they are left out with it when the
    // area has no doings.
    if (!doings.empty()) text += AreaTitle(area) + ": " + doings + "\n" + PassedOverLines(area);
  }
  if (outOfRange > 0) text += "Outside the /#: range: " + AreasText(outOfRange) + "\n";
  text += ArchiveProblemsText(report.ArchiveProblems);
  std::string totals = CountsText(ReportTotals(report));
  // The second number counts every area in the report, skipped ones included: of 5 areas with 2
  // out of range and 1 skipped for another reason, the line says "2 of 5 areas worked on".
  text += "Totals: " + std::to_string(processed) + " of " + AreasText(int64_t(report.Areas.size())) + " worked on; " +
          (totals.empty() ? std::string("no record changed") : totals);
  if (sorted > 0) text += "; " + std::to_string(sorted) + " sorted";
  if (unsorted > 0) text += "; " + std::to_string(unsorted) + " not sorted for want of space";
  if (blocks > 0) text += "; " + BlocksText(blocks);
  text += "\n";
  text += "Ended with exit code " + std::to_string(report.ExitCode) + " after " + SecondsText(report.Seconds) +
          " seconds" + (report.Ending.empty() ? "" : " (" + report.Ending + ")") + "\n";
  return text;
}
