#include "import/diz_import.h"

#include "bbsdata/archive_table.h"
#include "bbsdata/ext_desc_chain.h"
#include "bbsdata/listing_records.h"
#include "host/extract_files.h"
#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/exit_chain.h"
#include "host/run_cleanup.h"
#include "host/shell_text.h"
#include "host/system.h"
#include "import/run_command.h"
#include "state/area_files.h"
#include "state/status_screen.h"
#include "checked/paths.h"
#include "checked/program_exit.h"
#include "checked/record_io.h"
#include "checked/text_file.h"
#include "util/text.h"

namespace {

constexpr const char* ExtractDirectoryName = "$$ZELK$$.TMP";
// How much of a description file is read at most.
constexpr int DescriptionLineLimit = 1000;
constexpr size_t DescriptionByteLimit = 65536;
// Looked for in this order; only the first one found is read.
constexpr const char* DescriptionFiles[] = {"FILE_ID.DIZ", "DESC.SDI"};

CountedString Quoted(const CountedString& name) { return "\"" + name + "\""; }

void RemoveExtractDirectory() { RemovePrivateDirectory(); }

}  // namespace

// Made at the first archive of the run, removed when the run ends.
const std::string& ExtractDirectory() {
  static std::string directory;
  if (directory.empty()) {
    std::string made;
    if (int err = MakePrivateDirectory(ExtractDirectoryName, made)) RuntimeError(err, DosSpelling(TemporaryBaseDirectory()));
    if (!AddExitHook(RemoveExtractDirectory)) RuntimeError(DosOutOfMemory, "");
    directory = made;
  }
  return directory;
}

bool ReimportListedDiz(AreaContext& area) {
  CountedString name = area.CurrentFile.Name();
  ShowActivity("|15" + Quoted(name) + " - Checking for FILE_ID.DIZ ");
  if (!ExtractDescriptionFiles(area, name)) return false;
  // Written back in place next, the record could reach the disk before the
  // blocks it now points to: they go first. A staged record reaches the
  // live listing only through the commit, which flushes the blocks before.
  if (!area.Commit.Active) FlushRecordFile(area.Files.ExtDescFile);
  return true;
}

// The record is new: the archive's first line leaves nothing of the
// list's description beyond its length.
bool ImportNewFileDiz(AreaContext& area, const CountedString& listingName) {
  ShowActivity("|15" + Quoted(listingName) + " checking for FILE_ID.DIZ");
  if (!ExtractDescriptionFiles(area, listingName)) return false;
  FileRecord& file = area.CurrentFile;
  file.SetCreatedDescription(file.Description());
  return true;
}

// Links and special files left in the directory count as not extracted
// (an uploader could otherwise have any file of the host published as a
// description). A deletion that fails there, or what DOS could not
// delete, ends the run.
void EmptyExtractDirectory(const std::string& directory) {
  CountedString failedName;
  if (int err = DeleteExtractedFiles(directory, failedName)) RuntimeError(err, failedName);
}

// An archiver stopped at the time limit counts as one that extracted
// nothing: what it left may be cut short.
bool ExtractDescriptionFiles(AreaContext& area, const CountedString& listingName) {
  const ArchiverTableRecord& table = area.Run.ArchiverTable;
  int k = FindArchiver(table, ExtensionPart(listingName));
  if (k == 0) return false;
  // An archive whose path does not resolve is absent; one whose name an
  // archiver would take for a wildcard is not handed to it.
  std::string archive = ArchiveShellWord(area.Files.CurrentArea.FilePath() + listingName);
  if (archive.empty()) return false;
  const std::string& directory = ExtractDirectory();
  std::string command = BuildExtractCommand(table, k, archive, HostPathWord(directory, true));
  EmptyExtractDirectory(directory);
  bool found = false;
  if (RunCommand(command) != CommandStopped) {
    for (const char* member : DescriptionFiles) {
      if (!ExtractedFileThere(directory, member)) continue;
      found = true;
      ReadDescriptionFile(area, member);
      ++area.Outcome.Changed.Diz;
      break;
    }
  }
  EmptyExtractDirectory(directory);
  return found;
}

// A description comes from an uploader's archive: only its first lines
// and bytes are read, so that no archive can grow the extended
// descriptions without end. What is left out is noted for the report.
void ReadDescriptionFile(AreaContext& area, const CountedString& member) {
  FileRecord& file = area.CurrentFile;
  file.SetExtDescStart(-1);
  const std::string& directory = ExtractDirectory();
  InputFile input;
  if (int err = OpenExtractedFile(input, directory, member)) RuntimeError(err, DosSpelling(directory + member.Str()));
  TextFile text;
  AttachTextFile(text, input);
  LimitTextFile(text, DescriptionByteLimit);
  NewChain chain;
  int lines = 0;
  while (!TextFileAtEnd(text) && lines < DescriptionLineLimit) {
    CountedString line = TrimTrailing(ReadTextLine(text), ' ');
    if (++lines == 1) {
      file.SetDescription(line);  // the field keeps the first 45 characters
      continue;
    }
    AddChainLine(area.Files.ExtDescFile, chain, file.Name(), line);
  }
  if (!TextFileAtEnd(text) || text.Cut) {
    area.Outcome.Warnings.push_back(file.Name().Str() + ": " + member.Str() + " longer than " +
                                    std::to_string(DescriptionLineLimit) + " lines or " +
                                    std::to_string(DescriptionByteLimit) + " bytes; the rest was not read");
  }
  // The chain is whole before the record can point to it: the caller
  // writes the record afterwards.
  file.SetExtDescStart(FinishChain(area.Files.ExtDescFile, chain));
  CloseTextFile(text);
}
