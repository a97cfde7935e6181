#include "import/files_bbs_import.h"

#include <vector>

#include "bbsdata/area_files.h"
#include "bbsdata/config.h"
#include "bbsdata/ext_desc_chain.h"
#include "bbsdata/file_index.h"
#include "host/files/file_ops.h"
#include "host/files/matching_files.h"
#include "host/names/dir_search.h"
#include "host/process/system.h"
#include "import/diz_import.h"
#include "import/duplicate_check.h"
#include "import/import_batch.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"
#include "runerror/text_file.h"
#include "state/status_screen.h"
#include "util/calendar.h"
#include "util/dos_path_parts.h"
#include "util/text.h"

namespace {

constexpr uint8_t FlagsCreated = 0x0C;       // the two bits every created record has
constexpr uint8_t PointsModeBySize = 2;      // points from the size, KbPerPoint per point
constexpr int32_t LargestSize = 2147483647;  // a size field holds no more
constexpr uint8_t Delete = 0x7F;             // the control character above the printable ones

// A line as the import sees it: without blanks at either end.
CountedString ReadTrimmed(OpenList& list) { return TrimLeading(TrimTrailing(ReadTextLine(list.File), ' '), ' '); }

bool IsContinuationLine(const CountedString& line) { return IsContinuationMarker(line.At(1)); }

// The extended line of a continuation line: without its marker and the
// blanks after it, its leading non-breaking blanks as blanks.
CountedString ContinuationText(const CountedString& line) {
  CountedString text = TrimLeading(line.Sub(2, line.Length - 1), ' ');
  for (int pos = 1; text.At(pos) == IndentBlank; ++pos) text.Set(pos, ' ');
  return text;
}

// An entry line's first word holds a dot.
bool IsEntryLine(const CountedString& line) { return ExtractWord(line, 1).Find(".") != 0; }

// The rest of the line after its first word (the line starts with it).
CountedString DescriptionOf(const CountedString& line, const CountedString& word) {
  return TrimLeading(TrimTrailing(line.Sub(word.Length + 1, line.Length - word.Length), ' '), ' ');
}

// A name that can only mean one ordinary file of the area's directory: a
// name part before the dot, no wildcard that would match other files in
// the existence test, no control character (a NUL would end the host
// name early and name another file; DEL is one too). Separators and ".." cannot appear:
// the listing form keeps only what follows the last separator.
bool NamesOneFile(const CountedString& listingName) {
  if (TrimTrailing(NamePart(listingName), ' ').Empty()) return false;
  for (int i = 1; i <= listingName.Length; ++i) {
    uint8_t ch = listingName.At(i);
    if (ch < ' ' || ch == Delete || ch == '*' || ch == '?') return false;
  }
  return true;
}

// FilePath joined to a name; false when the whole would be cut and so name
// another file.
bool InFileDirectory(const AreaFiles& files, const CountedString& name, CountedString& full) {
  CountedString path = files.CurrentArea.FilePath();
  if (path.Length + name.Length > CountedString::Capacity) return false;
  full = path + name;
  return true;
}

// Reads lines until one is no continuation line, which is held.
void SkipContinuationLines(OpenList& list) {
  while (!TextFileAtEnd(list.File)) {
    CountedString line = ReadTrimmed(list);
    if (!IsContinuationLine(line)) {
      list.Held = line;
      list.Holding = true;
      return;
    }
  }
}

// A name of the lists the import reads, FILES.BB? in any letter case. Such
// an entry would list a file that the import deletes once the list is read
// (the list itself, when it names itself), and a listed file is never to
// vanish under the BBS.
bool NamesAList(const CountedString& listingName) {
  CountedString extension = UpperCase(ExtensionPart(listingName));
  return UpperCase(TrimTrailing(NamePart(listingName), ' ')) == "FILES" && extension.Length == 4 &&
         extension.Sub(1, 3) == ".BB";
}

// An entry passed over: counted by why, and told by name with its list and
// line in the report.
bool PassOver(AreaContext& area, int64_t& count, const char* reason, const CountedString& list,
              const CountedString& word) {
  ++count;
  area.Outcome.PassedOver.push_back({list.Str(), area.List.File.LinesRead, word.Str(), reason});
  return false;
}

// Whether an entry line's file is taken: it names one file, which is not a
// list and is on disk or imported offline under /IM, and is not offered
// yet. `word` is the name as the list gives it.
bool Accepted(AreaContext& area, const CountedString& list, const CountedString& word,
              const CountedString& listingName) {
  ChangeCounts& counts = area.Outcome.Changed;
  CountedString full;
  if (!NamesOneFile(listingName) || !InFileDirectory(area.Files, listingName, full)) {
    return PassOver(area, counts.Rejected, "refused", list, word);
  }
  if (NamesAList(listingName)) return PassOver(area, counts.Rejected, "list", list, word);
  if (!FileExists(full) && !area.Run.Options.ImportMissing) {
    return PassOver(area, counts.Missing, "missing", list, word);
  }
  if (IsDuplicate(area.Run.Index, area.Names, area.Files.AreaNumber, listingName)) {
    return PassOver(area, counts.Duplicates, "duplicate", list, word);
  }
  return true;
}

// One held line of the list: an accepted entry is imported with its
// continuation lines; anything else passes over them.
void ProcessHeldLine(AreaContext& area, const CountedString& list, const CountedString& line) {
  if (IsEntryLine(line)) {
    CountedString word = ExtractWord(line, 1);
    CountedString listingName = ListingNameOf(word);
    if (Accepted(area, list, word, listingName)) {
      ++area.List.Imported;
      if (!ImportEntry(area, listingName, DescriptionOf(line, word))) return;
    }
  }
  SkipContinuationLines(area.List);
}

uint16_t PointsFor(const ConfigRecord& config, int32_t size) {
  uint16_t points = 0;
  if (config.PointsMode() != PointsModeBySize || !PointsForLength(size, config.KbPerPoint(), points)) return 0;
  return points;
}

// Size, date and flags from the file when it opens for reading and
// writing; a missing, read-only or locked one makes an offline record.
void TakeFileFacts(FileRecord& file, const CountedString& full) {
  DosDateTime stamp;
  int64_t size = 0;
  uint8_t flags = FlagsCreated | FlagOffline;
  RecordFile data;
  if (OpenRecordFile(data, full, 1) == 0) {
    stamp = FileTimeStamp(data);
    size = FileLengthBytes(data);
    CloseRecordFile(data);
    flags = FlagsCreated;
  }
  file.SetFileDate(StampSeconds(stamp));
  file.SetFileSize(static_cast<int32_t>(size > LargestSize ? LargestSize : size));
  file.SetFlags(flags);
}

// The batches flushed the listing and its blocks; the index is left.
void MakeImportDurable(FileIndex& index) {
  OpenIndex(index);
  FlushIndex(index);
  CloseIndex(index);
}

}  // namespace

bool IsContinuationMarker(uint8_t ch) { return ch == '+' || ch == '|' || ch == ':' || ch == '>'; }

CountedString ListingNameOf(const CountedString& word) {
  return PadRight(NamePart(word), ' ', 8) + ExtensionPart(word);
}

void ImportAreaLists(AreaContext& area) {
  CountedString pattern;
  if (!InFileDirectory(area.Files, "FILES.BB?", pattern)) return;
  std::vector<CountedString> lists;
  if (FindFiles(pattern, lists) != 0) return;
  NoteListedNames(area.Names, area.Files.ListingFile);
  for (const CountedString& name : lists) ImportListFile(area, name);
  ForgetListedNames(area.Names);
}

void ImportListFile(AreaContext& area, const CountedString& listName) {
  ShowActivity("|15Importing " + listName);
  CountedString full;
  if (!InFileDirectory(area.Files, listName, full)) return;
  OpenList& list = area.List;
  if (OpenTextFile(list.File, full) != 0) return;
  if (TextFileAtEnd(list.File)) {
    CloseTextFile(list.File);
    return;
  }
  list.Held = ReadTrimmed(list);
  list.Holding = true;
  list.Imported = 0;
  while (list.Holding) {
    list.Holding = false;
    ProcessHeldLine(area, listName, list.Held);
  }
  CloseTextFile(list.File);
  CommitImportBatch(area.Run.Index, area.Files, area.ImportBatch);
  // Only now: every entry of the list has been written, and is on disk
  // before the list is gone, whatever the file system's order of writes.
  if (area.Run.Options.DeleteFilesBbs) {
    if (list.Imported > 0) MakeImportDurable(area.Run.Index);
    if (int err = DeleteDosFile(full)) RuntimeError(err, full);
  }
}

bool ImportEntry(AreaContext& area, const CountedString& listingName, const CountedString& description) {
  ShowActivity("|15\"" + listingName + "\" - importing");
  FileRecord file;
  CountedString full;
  InFileDirectory(area.Files, listingName, full);
  TakeFileFacts(file, full);
  file.SetUploadDate(NowEpochSeconds());
  file.SetName(listingName);
  file.SetDescription(description);
  file.SetUploader(area.Run.Options.UploaderName);
  file.SetPoints(PointsFor(area.Run.Config, file.FileSize()));
  file.SetExtDescStart(-1);
  bool fromArchive = area.Run.Options.ImportDiz && ImportNewFileDiz(area, file, listingName);
  if (!fromArchive) ImportContinuationLines(area, file, listingName);
  // Blocks first, then the record, then the index entry, each on disk
  // before the next (import/import_batch.h).
  HoldImportedRecord(area.Run.Index, area.Files, area.ImportBatch, file);
  NoteImportedName(area.Names, listingName);
  ++area.Outcome.Changed.Imported;
  return fromArchive;
}

void ImportContinuationLines(AreaContext& area, FileRecord& file, const CountedString& listingName) {
  ShowActivity("|15\"" + listingName + "\" - importing FILES.BBS description");
  file.SetExtDescStart(-1);
  NewChain chain;
  OpenList& list = area.List;
  while (!TextFileAtEnd(list.File)) {
    CountedString line = ReadTrimmed(list);
    if (!IsContinuationLine(line)) {
      list.Held = line;
      list.Holding = true;
      break;
    }
    AddChainLine(area.Files.ExtDescFile, chain, listingName, ContinuationText(line));
  }
  file.SetExtDescStart(FinishChain(area.Files.ExtDescFile, chain));
}
