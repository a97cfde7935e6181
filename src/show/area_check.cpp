#include "show/area_check.h"

#include <nlohmann/json.hpp>

#include <string>

#include "bbsdata/chain_walk.h"
#include "bbsdata/config.h"
#include "bbsdata/listing_records.h"
#include "host/files/matching_files.h"
#include "host/files/write_check.h"
#include "host/io/dos_error.h"
#include "host/process/system.h"
#include "runerror/record_io.h"
#include "show/chain_text.h"
#include "show/show_output.h"
#include "show/shown_fields.h"

using nlohmann::json;

namespace {

struct CheckState {
  ViewFormat Format = ViewFormat::Text;
  int64_t Findings = 0;
  int64_t AreaNumber = 0;   // 0-based
  std::string Listing;      // the area's listing name, for the report
  uint16_t KbPerPoint = 0;  // of CONFIG.KS, for the points a run would store
  bool WithCdRom = false;   // the run has /R: it checks CD-ROM areas' files too
};

// One finding: a line of text, or one JSON object of the "findings" array.
void Report(CheckState& check, const char* kind, int64_t file, const std::string& name, const std::string& text) {
  if (check.Format == ViewFormat::Text) {
    std::string where = "area " + std::to_string(check.AreaNumber + 1) + " " + check.Listing;
    if (file >= 0) where += ", file " + std::to_string(file + 1) + " " + name;
    Out(where + ": " + text + "\n");
  } else {
    json finding{{"area", check.AreaNumber + 1},
                 {"position", check.AreaNumber},
                 {"listing_name", check.Listing},
                 {"kind", kind},
                 {"text", text}};
    if (file >= 0) {
      finding["file"] = file + 1;
      finding["name"] = name;
    }
    Out((check.Findings == 0 ? "\n" : ",\n") + finding.dump());
  }
  ++check.Findings;
}

// What /CS, /CD and /CP would store for a file that is on disk, beside what
// is listed. A file that does not open for writing (read-only, say) keeps
// its listed values in a run, so it has nothing to report.
void CheckListedValues(CheckState& check, int64_t i, const FileRecord& record, const CountedString& path,
                       const std::string& name) {
  if (OpensForWriting(path) != 0) return;
  RecordFile file;
  if (OpenRecordFileForReading(file, path, 1) != 0) return;
  int32_t length = DosFileLength(file);
  uint32_t date = StampSeconds(FileTimeStamp(file));
  CloseQuietly(file);
  if (length != record.FileSize()) {
    Report(check, "size_differs", i, name,
           "size " + std::to_string(record.FileSize()) + " listed, " + std::to_string(length) +
               " on disk (/CS would change it)");
  }
  if (date != record.FileDate()) {
    Report(check, "date_differs", i, name,
           "date " + DateText(record.FileDate()) + " listed, " + DateText(date) + " on disk (/CD would change it)");
  }
  uint16_t points = 0;
  if (PointsForLength(length, check.KbPerPoint, points) && points != record.Points()) {
    Report(check, "points_differ", i, name,
           "points " + std::to_string(record.Points()) + " listed, " + std::to_string(points) +
               " for its size (/CP would change them)");
  }
}

void CheckFileOnDisk(CheckState& check, const AreaRecord& area, int64_t i, const FileRecord& record) {
  CountedString path = area.FilePath() + record.Name();
  bool onDisk = FileExists(path);
  bool offline = (record.Flags() & FlagOffline) != 0;
  std::string name = DosToUtf8(Shown(FileNameField(record)));
  if (!onDisk && !offline) {
    Report(check, "missing_file", i, name, "not on disk (" + DosToUtf8(path) + "; /CO would flag it offline)");
  } else if (onDisk && offline) {
    Report(check, "offline_but_present", i, name,
           "flagged offline but on disk (" + DosToUtf8(path) + "; /CO would flag it online)");
  }
  if (onDisk) CheckListedValues(check, i, record, path, name);
}

// Texts whose length byte claims more than the field holds.
void CheckFields(CheckState& check, int64_t i, const std::string& name, const std::vector<TextField>& fields) {
  for (const TextField& field : fields) {
    if (!Overlong(field)) continue;
    Report(check, "overlong_text", i, name,
           std::string(field.Name) + " has a length byte larger than its field of " + std::to_string(field.Capacity) +
               " characters (shown cut at the field)");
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
    Report(
        check, "partial_record", -1, "",
        DosToUtf8(files.ExtDescName) + " ends with " + std::to_string(files.ExtDescTail) + " bytes of a partial block");
  }
}

// The listing and the extended descriptions open for reading and writing
// in a run, or it passes the area over.
bool AreaFilesOpen(CheckState& check, const ShownAreaFiles& files) {
  int listing = files.ListingError != 0 ? files.ListingError : OpensForWriting(files.ListingName);
  int extended = files.ExtDescError != 0 ? files.ExtDescError : OpensForWriting(files.ExtDescName);
  if (listing == 0 && extended == 0) return true;
  bool readable = files.ListingError == 0 && files.ExtDescError == 0;
  Report(check, "area_not_open", -1, "",
         DosToUtf8(listing != 0 ? files.ListingName : files.ExtDescName) +
             (readable ? " does not open for writing (" : " does not open (") +
             DosErrorMeaning(listing != 0 ? listing : extended) + "); a run passes the area over");
  return readable;
}

void CheckArea(CheckState& check, ToolBbs& bbs, int64_t k) {
  AreaRecord area;
  if (!ReadToolArea(bbs, k, area)) return;
  check.AreaNumber = k;
  check.Listing = DosToUtf8(Shown(AreaTextFields(area)[1]));
  CheckFields(check, -1, "", AreaTextFields(area));
  ShownAreaFiles files;
  OpenShownAreaFiles(area, files);
  // Areas that a run passes over are still looked through when they read:
  // their damage is there for the next run that can open them.
  if (!AreaFilesOpen(check, files)) {
    CloseShownAreaFiles(files);
    return;
  }
  CheckPartialRecords(check, files);
  ChainWalk walk;
  BeginChains(walk, &files.ExtDesc, files.Blocks);
  bool filesChecked = !area.CdRom() || check.WithCdRom;
  FileRecord record;
  for (int64_t i = 0; i < files.Records; ++i) {
    if (TryReadFileRecord(files.Listing, i, record) != 0) break;
    CheckFields(check, i, DosToUtf8(Shown(FileNameField(record))), FileTextFields(record));
    CheckChain(check, walk, i, record);
    if (filesChecked) CheckFileOnDisk(check, area, i, record);
  }
  CheckOrphans(check, walk);
  CloseShownAreaFiles(files);
}

}  // namespace

int64_t CheckAreas(ToolBbs& bbs, int64_t k, ViewFormat format, bool withCdRom) {
  CheckState check;
  check.WithCdRom = withCdRom;
  check.Format = format;
  check.KbPerPoint = bbs.Config.KbPerPoint();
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
