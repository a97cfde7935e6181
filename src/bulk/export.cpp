#include "bulk/export.h"

#include <string_view>

#include "bbsdata/chain_walk.h"
#include "bbsdata/listing_records.h"
#include "bulk/files_output.h"
#include "host/io/dos_error.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "import/files_bbs_import.h"
#include "tool/tool_exit_codes.h"
#include "util/calendar.h"
#include "util/text.h"

namespace {

constexpr int NameWidth = 12;
constexpr int SizeWidth = 10;
constexpr int DateWidth = 10;
// Where descriptions start: after name, size and date with two blanks each.
constexpr int DescriptionColumn = NameWidth + 2 + SizeWidth + 2 + DateWidth + 2;
constexpr EpochSeconds SecondsPerDay = 86400;
constexpr const char* Rule = "================================================================================";

struct ExportRun {
  const ExportOptions* Options = nullptr;
  EpochSeconds NewSince = 0;
  bool Failed = false;
};

// Text of the BBS as it goes out: code page 437 bytes or UTF-8, and never
// a byte that would end the list's line early.
std::string OutText(const ExportRun& run, std::string_view text) {
  std::string out;
  for (char c : text) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (ch == '\r' || ch == '\n' || ch == 26) ch = ' ';
    if (run.Options->Utf8) {
      out += Cp437ToUtf8(ch);
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

const char* LineEnd(const ExportRun& run) { return run.Options->Utf8 ? "\n" : "\r\n"; }

void EmitLine(const ExportRun& run, const std::string& line) {
  Emit(line);
  Emit(LineEnd(run));
}

// "FILE    .ZIP" -> "FILE.ZIP", the form a list names a file by.
std::string ListWord(const CountedString& stored) {
  std::string name = stored.Str();
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  while (extension.size() > 1 && extension.back() == ' ') extension.pop_back();
  return base + extension;
}

std::string Padded(std::string text, size_t width, bool left = false) {
  if (text.size() < width) text.insert(left ? 0 : text.size(), width - text.size(), ' ');
  return text;
}

std::string DateOf(EpochSeconds seconds) {
  CalendarTime t = FromEpochSeconds(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.Year % 10000, t.Month, t.Day);
  return text;
}

// The file date of an entry the import could not open (one imported with
// /IM, its file missing): the all-zero date, which is no day of the file.
bool HasNoFileDate(const FileRecord& record) { return record.FileDate() == ToEpochSeconds(0, 0, 0, 0, 0, 0); }

bool Wanted(const ExportRun& run, const FileRecord& record) {
  return run.Options->NewDays < 0 || record.UploadDate() >= run.NewSince;
}

// The import drops the blanks after a further line's marker: the line's own
// leading blanks go as the non-breaking blanks it turns back into blanks.
void KeepIndentation(CountedString& line) {
  for (int pos = 1; line.At(pos) == ' '; ++pos) line.Set(pos, IndentBlank);
}

// The further lines of a file's description, one call each, as the
// listing's chain holds them (a damaged chain ends where it leads astray).
void EmitFurtherLines(const ExportRun& run, ChainWalk& walk, const FileRecord& record, const std::string& indent) {
  ExtDescRecord block;
  bool more = FirstChainBlock(walk, record.ExtDescStart(), block);
  while (more) {
    for (int k = 1; k <= ShownLineCount(block); ++k) {
      CountedString line = block.Line(k);
      if (run.Options->FilesBbs) {
        KeepIndentation(line);
      } else {
        line = StripColourCodes(line);
      }
      EmitLine(run, indent + OutText(run, line.View()));
    }
    more = NextChainBlock(walk, block);
  }
}

void EmitAllFilesEntry(const ExportRun& run, ChainWalk& walk, const FileRecord& record) {
  bool offline = (record.Flags() & FlagOffline) != 0;
  std::string size = offline ? "offline" : std::to_string(record.FileSize());
  std::string line = Padded(OutText(run, ListWord(record.Name())), NameWidth) + "  " + Padded(size, SizeWidth, true) +
                     "  " + (HasNoFileDate(record) ? std::string(DateWidth, ' ') : DateOf(record.FileDate())) + "  " +
                     OutText(run, StripColourCodes(record.Description()).View());
  while (line.back() == ' ') line.pop_back();
  EmitLine(run, line);
  EmitFurtherLines(run, walk, record, std::string(DescriptionColumn, ' '));
}

void EmitFilesBbsEntry(const ExportRun& run, ChainWalk& walk, const FileRecord& record) {
  std::string line = OutText(run, ListWord(record.Name()));
  if (!record.Description().Empty()) line += " " + OutText(run, record.Description().View());
  EmitLine(run, line);
  EmitFurtherLines(run, walk, record, "| ");
}

void EmitAreaHeader(const ExportRun& run, int64_t k, const AreaRecord& area) {
  EmitLine(run, "");
  EmitLine(run, Rule);
  EmitLine(run, "Area " + std::to_string(k + 1) + ": " + OutText(run, StripColourCodes(area.AreaName()).View()) + " (" +
                    OutText(run, area.ListingName().View()) + ")");
  EmitLine(run, Rule);
}

void ExportArea(ExportRun& run, ToolBbs& bbs, int64_t k) {
  AreaRecord area;
  if (!ReadToolArea(bbs, k, area)) return;
  CountedString listingName = ListingFileName(area, ".FB");
  RecordFile listing, extended;
  if (int err = OpenRecordFileForReading(listing, listingName, FileRecord::Size)) {
    // An area without a listing is one the BBS does not offer files in.
    if (err != DosFileNotFound)
      Warn(AreaLabel(k, area) + ": cannot read " + listingName.Str() + ": " + DosErrorMeaning(err));
    if (err != DosFileNotFound) run.Failed = true;
    return;
  }
  int64_t blocks = 0;
  bool hasBlocks = OpenRecordFileForReading(extended, ListingFileName(area, ".FBE"), ExtDescRecord::Size) == 0 &&
                   TryRecordCount(extended, blocks) == 0;
  ChainWalk walk;
  BeginChains(walk, hasBlocks ? &extended : nullptr, blocks);
  RecordRunReader reader;
  BeginRecordRun(reader, listing, FileRecord::Size);
  bool headed = false;
  FileRecord record;
  while (const uint8_t* bytes = NextRunRecord(reader)) {
    std::copy(bytes, bytes + FileRecord::Size, record.Bytes.begin());
    if (!Wanted(run, record)) continue;
    if (!headed && !run.Options->FilesBbs) EmitAreaHeader(run, k, area);
    headed = true;
    if (run.Options->FilesBbs) {
      EmitFilesBbsEntry(run, walk, record);
    } else {
      EmitAllFilesEntry(run, walk, record);
    }
  }
  if (reader.Error != 0) {
    Warn(AreaLabel(k, area) + ": cannot read " + listingName.Str() + ": " + DosErrorMeaning(reader.Error));
    run.Failed = true;
  }
  CloseQuietly(listing);
  CloseQuietly(extended);
}

void EmitTitle(const ExportRun& run) {
  std::string today = DateOf(NowEpochSeconds());
  if (run.Options->NewDays < 0) {
    EmitLine(run, "All files, " + today);
  } else {
    EmitLine(run, "Files uploaded in the last " + std::to_string(run.Options->NewDays) + " days, " + today);
  }
}

}  // namespace

int RunExport(ToolBbs& bbs, const ExportOptions& options) {
  ExportRun run;
  run.Options = &options;
  std::vector<int64_t> areas;
  std::string error;
  if (options.FilesBbs && options.Areas.size() != 1) {
    Warn("--format=files.bbs exports one area: name it (a listing name or a number)");
    return ToolExitUsage;
  }
  if (!SelectAreas(bbs, options.Areas, areas, error)) {
    Warn(error);
    return ToolExitUsage;
  }
  if (options.NewDays >= 0) run.NewSince = NowEpochSeconds() - EpochSeconds(options.NewDays) * SecondsPerDay;
  if (!options.FilesBbs) EmitTitle(run);
  for (int64_t k : areas) ExportArea(run, bbs, k);
  EmitFlush();
  return run.Failed ? ToolExitFindings : ToolExitOk;
}
