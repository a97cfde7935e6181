#include "show/area_check.h"

#include <nlohmann/json.hpp>

#include <string>

#include "bbsdata/listing_records.h"
#include "host/dos_error.h"
#include "checked/paths.h"
#include "show/chain_text.h"
#include "bbsdata/chain_walk.h"
#include "show/show_output.h"

using nlohmann::json;

namespace {

struct CheckState {
  ViewFormat Format = ViewFormat::Text;
  int64_t Findings = 0;
  int64_t AreaNumber = 0;  // 0-based
  std::string Listing;     // the area's listing name, for the report
};

// One finding: a line of text, or one JSON object of the "findings" array.
void Report(CheckState& check, const char* kind, int64_t file, const std::string& name,
            const std::string& text) {
  if (check.Format == ViewFormat::Text) {
    std::string where = "area " + std::to_string(check.AreaNumber + 1) + " " + check.Listing;
    if (file >= 0) where += ", file " + std::to_string(file + 1) + " " + name;
    Out(where + ": " + text + "\n");
  } else {
    json finding{{"area", check.AreaNumber + 1}, {"listing_name", check.Listing}, {"kind", kind},
                 {"text", text}};
    if (file >= 0) {
      finding["file"] = file + 1;
      finding["name"] = name;
    }
    Out((check.Findings == 0 ? "\n" : ",\n") + finding.dump());
  }
  ++check.Findings;
}

void CheckFileOnDisk(CheckState& check, const AreaRecord& area, int64_t i, const FileRecord& record) {
  CountedString path = area.FilePath() + record.Name();
  bool onDisk = FileExists(path);
  bool offline = (record.Flags() & FlagOffline) != 0;
  std::string name = DosToUtf8(record.Name());
  if (!onDisk && !offline) {
    Report(check, "missing_file", i, name, "not on disk (" + DosToUtf8(path) + ")");
  } else if (onDisk && offline) {
    Report(check, "offline_but_present", i, name, "flagged offline but on disk (" + DosToUtf8(path) + ")");
  }
}

void CheckChain(CheckState& check, ChainWalk& walk, int64_t i, const FileRecord& record) {
  ExtDescRecord block;
  bool more = FirstChainBlock(walk, record.ExtDescStart(), block);
  while (more) more = NextChainBlock(walk, block);
  std::string problem = ChainProblem(walk);
  if (!problem.empty()) Report(check, ChainEndName(walk.End), i, DosToUtf8(record.Name()), problem);
}

// Runs of blocks no walk has read, one finding per run.
void CheckOrphans(CheckState& check, const ChainWalk& walk) {
  int64_t k = 0;
  while (k < walk.Blocks) {
    if (BlockReferenced(walk, k)) {
      ++k;
      continue;
    }
    int64_t first = k;
    while (k < walk.Blocks && !BlockReferenced(walk, k)) ++k;
    std::string range = first == k - 1 ? "block " + std::to_string(first)
                                       : "blocks " + std::to_string(first) + " to " + std::to_string(k - 1);
    Report(check, "orphan_blocks", -1, "", range + " referenced by no file");
  }
}

void CheckPartialRecords(CheckState& check, const ShownAreaFiles& files) {
  if (files.ListingTail != 0) {
    Report(check, "partial_record", -1, "",
           DosToUtf8(files.ListingName) + " ends with " + std::to_string(files.ListingTail) +
               " bytes of a partial record");
  }
  if (files.ExtDescTail != 0) {
    Report(check, "partial_record", -1, "",
           DosToUtf8(files.ExtDescName) + " ends with " + std::to_string(files.ExtDescTail) +
               " bytes of a partial block");
  }
}

void CheckArea(CheckState& check, ShownBbs& bbs, int64_t k) {
  AreaRecord area;
  if (!ReadShownArea(bbs, k, area)) return;
  check.AreaNumber = k;
  check.Listing = DosToUtf8(area.ListingName());
  ShownAreaFiles files;
  OpenShownAreaFiles(area, files);
  if (files.ListingError != 0 || files.ExtDescError != 0) {
    bool listing = files.ListingError != 0;
    Report(check, "area_not_open", -1, "",
           DosToUtf8(listing ? files.ListingName : files.ExtDescName) + " does not open (" +
               DosErrorMeaning(listing ? files.ListingError : files.ExtDescError) +
               "); a run passes the area over");
    CloseShownAreaFiles(files);
    return;
  }
  CheckPartialRecords(check, files);
  ChainWalk walk;
  BeginChains(walk, &files.ExtDesc, files.Blocks);
  FileRecord record;
  for (int64_t i = 0; i < files.Records; ++i) {
    if (TryReadFileRecord(files.Listing, i, record) != 0) break;
    CheckChain(check, walk, i, record);
    CheckFileOnDisk(check, area, i, record);
  }
  CheckOrphans(check, walk);
  CloseShownAreaFiles(files);
}

}  // namespace

int64_t CheckAreas(ShownBbs& bbs, int64_t k, ViewFormat format) {
  CheckState check;
  check.Format = format;
  if (format == ViewFormat::Json) Out("{\"findings\":[");
  int64_t first = k < 0 ? 0 : k;
  int64_t last = k < 0 ? bbs.AreaCount - 1 : k;
  for (int64_t a = first; a <= last; ++a) CheckArea(check, bbs, a);
  if (format == ViewFormat::Json) {
    Out("\n],\"count\":" + std::to_string(check.Findings) + "}\n");
  } else {
    Out(check.Findings == 0   ? "No findings.\n"
        : check.Findings == 1 ? "1 finding.\n"
                              : std::to_string(check.Findings) + " findings.\n");
  }
  return check.Findings;
}
