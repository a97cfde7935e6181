/*
 * Prints the area list, or the files of one area, with a single loop for each that branches on
 * text or JSON per record. The text area list first passes over the areas to measure its columns.
 * A file's extended lines come from walking its chain of blocks, and the state the walk ends in
 * decides whether a problem is added. Files that do not open still get their line or header, with
 * an error, a dash or null for the count. The JSON arrays are written by hand around separately
 * dumped objects, so their brackets and commas depend on these loops.
 */
#include "show/listing_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "bbsdata/chain_walk.h"
#include "bbsdata/listing_records.h"
#include "host/io/dos_error.h"
#include "show/chain_text.h"
#include "show/show_output.h"
#include "show/shown_fields.h"
#include "util/text.h"

using nlohmann::json;

namespace {

constexpr int NameColumnWidth = 30;          // at least; wider when a name is longer
constexpr int ListingColumnWidth = 24;       // likewise
constexpr const char* Indent = "    ";       // description lines
constexpr const char* ExtIndent = "      ";  // extended lines

// Uses the low eight bits only, high digit first: 44 gives "2C". The braces make a string of the
// two characters.
std::string Hex2(unsigned value) {
  const char* digits = "0123456789ABCDEF";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

// Counts bytes, so it suits ASCII text only; BBS names are padded by OutDosTextPadded instead.
// Longer text is returned whole, never cut.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Aligns numbers to the right; one wider than its column stays whole and pushes the rest of the
// line along.
std::string PaddedLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// "1 file", "2 files".
std::string Counted(int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A file that did not open has a count of 0 as well, so null is what tells it from an empty one.
json CountOrNull(int error, int64_t count) { return error == 0 ? json(count) : json(nullptr); }

// The default json type sorts its keys, so the output is in alphabetical order, not in the order
// written here. Texts keep their colour codes.
json AreaJson(int64_t k, const AreaRecord& area, const ShownAreaFiles& files) {
  return json{{"number", k + 1},
              {"position", k},
              {"name", DosToUtf8(Shown(AreaNameField(area)))},
              {"listing_name", DosToUtf8(area.ListingName())},
              {"listing", DosToUtf8(files.ListingName)},
              {"extended_file", DosToUtf8(files.ExtDescName)},
              {"file_path", DosToUtf8(area.FilePath())},
              {"cd_rom", area.CdRom()},
              {"records", CountOrNull(files.ListingError, files.Records)},
              {"blocks", CountOrNull(files.ExtDescError, files.Blocks)}};
}

std::string RecordsText(const ShownAreaFiles& files) {
  return files.ListingError == 0 ? std::to_string(files.Records) : "-";
}

// The widths of the area list's text columns: each as wide as its longest
// entry, so that the columns stay in line.
struct AreaColumns {
  int Name = NameColumnWidth;
  int Listing = ListingColumnWidth;
};

// Reads every area record once before anything is listed. The codes must be the ones the lines are
// printed with, since a kept "|15" takes three columns and an interpreted one takes none.
AreaColumns MeasureAreaColumns(ToolBbs& bbs, ColourCodes codes) {
  AreaColumns widths;
  AreaRecord area;
  for (int64_t k = 0; k < bbs.AreaCount && ReadToolArea(bbs, k, area); ++k) {
    widths.Name = std::max(widths.Name, ShownWidth(Shown(AreaNameField(area)), codes));
    // Builds the same name that OpenShownAreaFiles will, so the width is known without opening the
    // file.
    widths.Listing = std::max(widths.Listing, ListingFileName(area, ".FB").Size());
  }
  return widths;
}

// The fixed widths 5, 7 and 6, each followed by two blanks, match the 24 characters of " Area
// Records  CD-ROM  " in the heading; change both together. The max with 0 matters because a
// negative difference would become a huge size_t.
void AreaListLine(int64_t k, const AreaRecord& area, const ShownAreaFiles& files, const AreaColumns& widths,
                  ColourCodes codes) {
  Out(PaddedLeft(std::to_string(k + 1), 5) + "  " + PaddedLeft(RecordsText(files), 7) + "  " +
      Padded(area.CdRom() ? "yes" : "no", 6) + "  ");
  OutDosTextPadded(Shown(AreaNameField(area)), widths.Name, codes);
  // Counted in code page 437 characters, which UTF-8 may spell in several bytes.
  Out("  " + DosToUtf8(files.ListingName) +
      std::string(size_t(std::max(0, widths.Listing - files.ListingName.Size())), ' ') + "  " +
      DosToUtf8(area.FilePath()) + "\n");
}

void AreaHeader(int64_t k, const AreaRecord& area, const ShownAreaFiles& files, ColourCodes codes) {
  Out("Area " + std::to_string(k + 1) + ": ");
  OutDosText(Shown(AreaNameField(area)), codes);
  Out("\n  Listing   " + DosToUtf8(files.ListingName));
  // Either a count or the meaning of the DOS error is shown. A failed open leaves the tail at 0,
  // so the partial-record note below cannot follow an error.
  Out(files.ListingError == 0 ? ", " + Counted(files.Records, "file")
                              : " does not open (" + std::string(DosErrorMeaning(files.ListingError)) + ")");
  if (files.ListingTail != 0) Out(", " + std::to_string(files.ListingTail) + " bytes of a partial record");
  Out("\n  Extended  " + DosToUtf8(files.ExtDescName));
  Out(files.ExtDescError == 0 ? ", " + Counted(files.Blocks, "block")
                              : " does not open (" + std::string(DosErrorMeaning(files.ExtDescError)) + ")");
  if (files.ExtDescTail != 0) Out(", " + std::to_string(files.ExtDescTail) + " bytes of a partial block");
  Out("\n  Files in  " + DosToUtf8(area.FilePath()) + "\n  CD-ROM    " + (area.CdRom() ? "yes" : "no") + "\n");
}

void FileHeaderText(int64_t i, const FileRecord& record, ColourCodes codes) {
  Out("\nFile " + std::to_string(i + 1) + "  " + DosToUtf8(Shown(FileNameField(record))) + "\n");
  Out("  size " + std::to_string(record.FileSize()) + "  file date " + DateText(record.FileDate()) + "  uploaded " +
      DateText(record.UploadDate()) + "\n");
  Out("  points " + std::to_string(record.Points()) + "  downloads " + std::to_string(record.Downloads()) + "  flags " +
      Hex2(record.Flags()) + ((record.Flags() & FlagOffline) ? " offline" : "") + "  uploader ");
  OutDosText(Shown(UploaderField(record)), codes);
  Out("\n" + std::string(Indent));
  OutDosText(Shown(DescriptionField(record)), codes);
  Out("\n");
}

// Each block is printed before the next one is read into the same variable. A damaged chain
// therefore shows the lines found up to the damage, and then the problem in brackets.
void FileText(int64_t i, const FileRecord& record, ChainWalk& walk, ColourCodes codes) {
  FileHeaderText(i, record, codes);
  ExtDescRecord block;
  bool more = FirstChainBlock(walk, record.ExtDescStart(), block);
  while (more) {
    // Lines within a block are numbered from 1, as ExtLineField expects.
    for (int k = 1; k <= ShownLineCount(block); ++k) {
      Out(ExtIndent);
      OutDosText(Shown(ExtLineField(block, k)), codes);
      Out("\n");
    }
    more = NextChainBlock(walk, block);
  }
  std::string problem = ChainProblem(walk);
  if (!problem.empty()) Out(std::string(ExtIndent) + "[" + problem + "]\n");
}

// The chain is walked to its end before the object is built, because "chain" is taken from
// walk.End. The key "chain_problem" is present only when there is a problem.
json FileJson(int64_t i, const FileRecord& record, ChainWalk& walk) {
  json extended = json::array();
  ExtDescRecord block;
  bool more = FirstChainBlock(walk, record.ExtDescStart(), block);
  while (more) {
    for (int k = 1; k <= ShownLineCount(block); ++k) extended.push_back(DosToUtf8(Shown(ExtLineField(block, k))));
    more = NextChainBlock(walk, block);
  }
  json file{{"number", i + 1},
            {"name", DosToUtf8(Shown(FileNameField(record)))},
            {"size", record.FileSize()},
            {"file_date", DateText(record.FileDate())},
            {"upload_date", DateText(record.UploadDate())},
            {"flags", record.Flags()},
            {"offline", (record.Flags() & FlagOffline) != 0},
            {"points", record.Points()},
            {"downloads", record.Downloads()},
            {"uploader", DosToUtf8(Shown(UploaderField(record)))},
            {"description", DosToUtf8(Shown(DescriptionField(record)))},
            {"ext_desc_start", record.ExtDescStart()},
            {"extended", extended},
            {"chain", ChainEndName(walk.End)}};
  std::string problem = ChainProblem(walk);
  if (!problem.empty()) file["chain_problem"] = problem;
  return file;
}

}  // namespace

void ShowAreaList(ToolBbs& bbs, ViewFormat format, ColourCodes codes) {
  AreaColumns widths;
  if (format == ViewFormat::Text) {
    widths = MeasureAreaColumns(bbs, codes);
    Out("BBS " + DosToUtf8(bbs.Directory) + ", data in " + DosToUtf8(bbs.Config.DataPath()) + ", " +
        Counted(bbs.AreaCount, "area") + "\n");
    Out(" Area  Records  CD-ROM  " + Padded("Name", size_t(widths.Name)) + "  " +
        Padded("Listing", size_t(widths.Listing)) + "  Files\n");
  } else {
    // Dumping the path as a json value adds the quotes and escapes backslashes, which DOS paths
    // contain.
    Out("{\"bbs\":" + json(DosToUtf8(bbs.Directory)).dump() + ",\"areas\":[");
  }
  AreaRecord area;
  for (int64_t k = 0; k < bbs.AreaCount; ++k) {
    // Leaves the loop rather than returning, so that the JSON array below is still closed.
    if (!ReadToolArea(bbs, k, area)) break;
    ShownAreaFiles files;
    OpenShownAreaFiles(area, files);
    if (format == ViewFormat::Text) {
      AreaListLine(k, area, files, widths, codes);
    } else {
      // The comma goes before each object but the first. Testing k works because the loop never
      // skips an area; it prints or stops.
      Out((k == 0 ? "\n" : ",\n") + AreaJson(k, area, files).dump());
    }
    CloseShownAreaFiles(files);
  }
  if (format == ViewFormat::Json) Out("\n]}\n");
}

void ShowArea(ToolBbs& bbs, int64_t k, ViewFormat format, ColourCodes codes) {
  AreaRecord area;
  ReadToolArea(bbs, k, area);
  ShownAreaFiles files;
  OpenShownAreaFiles(area, files);
  // One walk serves all files of the area and is started anew for each by FirstChainBlock. Without
  // an open extended file it gets a null pointer and 0 blocks.
  ChainWalk walk;
  BeginChains(walk, files.ExtDescError == 0 ? &files.ExtDesc : nullptr, files.Blocks);
  if (format == ViewFormat::Text) {
    AreaHeader(k, area, files, codes);
  } else {
    Out("{\"area\":" + AreaJson(k, area, files).dump() + ",\"files\":[");
  }
  FileRecord record;
  // Records stays 0 when the listing did not open, so nothing is read from it and the JSON form
  // ends with an empty array.
  for (int64_t i = 0; i < files.Records; ++i) {
    // A listing that another program shortens meanwhile simply ends sooner.
    if (TryReadFileRecord(files.Listing, i, record) != 0) break;
    if (format == ViewFormat::Text) {
      FileText(i, record, walk, codes);
    } else {
      Out((i == 0 ? "\n" : ",\n") + FileJson(i, record, walk).dump());
    }
  }
  if (format == ViewFormat::Json) Out("\n]}\n");
  CloseShownAreaFiles(files);
}
