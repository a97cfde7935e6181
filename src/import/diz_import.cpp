#include "import/diz_import.h"

#include "bbsdata/archive_table.h"
#include "bbsdata/ext_desc_chain.h"
#include "bbsdata/listing_records.h"
#include "host/extract_files.h"
#include "host/file_ops.h"
#include "host/run_lock.h"
#include "host/shell_text.h"
#include "host/system.h"
#include "import/run_command.h"
#include "state/run_state.h"
#include "state/status_screen.h"
#include "checked/paths.h"
#include "checked/program_exit.h"
#include "checked/text_file.h"
#include "util/text.h"

namespace {

constexpr const char* ExtractDirectoryName = "$$ZELK$$.TMP";
// Looked for in this order; only the first one found is read.
constexpr const char* DescriptionFiles[] = {"FILE_ID.DIZ", "DESC.SDI"};

CountedString Quoted(const CountedString& name) { return "\"" + name + "\""; }

CountedString InDirectory(const CountedString& directory, const CountedString& member) {
  return directory + "\\" + member;
}

}  // namespace

// The program's own place does not change while it runs.
CountedString ExtractDirectory() {
  static const CountedString directory = ProgramDirectory() + ExtractDirectoryName;
  return directory;
}

void ReimportListedDiz(AreaContext& area) {
  CountedString name = State.CurrentFile.Name();
  ShowActivity("|15" + Quoted(name) + " - Checking for FILE_ID.DIZ ");
  ExtractDescriptionFiles(area, name);
}

// The record is new: the archive's first line leaves nothing of the
// list's description beyond its length.
bool ImportNewFileDiz(AreaContext& area, const CountedString& listingName) {
  ShowActivity("|15" + Quoted(listingName) + " checking for FILE_ID.DIZ");
  if (!ExtractDescriptionFiles(area, listingName)) return false;
  FileRecord& file = State.CurrentFile;
  file.SetCreatedDescription(file.Description());
  return true;
}

// An archiver stopped at the time limit counts as one that extracted
// nothing: what it left may be cut short. Links and special files left in
// the directory count as not extracted (an uploader could otherwise have
// any file of the host published as a description).
// A deletion that fails there ends the run.
void EmptyExtractDirectory(const CountedString& directory) {
  CountedString failedName;
  if (int err = DeleteExtractedFiles(directory, failedName)) RuntimeError(err, failedName);
}

bool ExtractDescriptionFiles(AreaContext& area, const CountedString& listingName) {
  int k = FindArchiver(ExtensionPart(listingName));
  if (k == 0) return false;
  // An archive whose path does not resolve is absent; one whose name an
  // archiver would take for a wildcard is not handed to it.
  std::string archive = ArchiveShellWord(State.CurrentArea.FilePath() + listingName);
  if (archive.empty()) return false;
  CountedString directory = ExtractDirectory();
  if (int err = LockExtraction()) RuntimeError(err, ProgramFileName());
  // One that is there already holds what an earlier run left: it is emptied.
  bool made = MakeDosDirectory(directory) == 0;
  std::string command = BuildExtractCommand(k, archive, ShellPathWord(directory, true));
  if (!made) EmptyExtractDirectory(directory);
  bool found = false;
  if (RunCommand(command) != CommandStopped) {
    for (const char* member : DescriptionFiles) {
      if (!ExtractedFileThere(directory, member)) continue;
      found = true;
      ReadDescriptionFile(member);
      ++area.Outcome.Changed.Diz;
      break;
    }
  }
  EmptyExtractDirectory(directory);
  if (int err = RemoveDosDirectory(directory)) RuntimeError(err, directory);
  UnlockExtraction();
  return found;
}

// A text of any length is imported whole: nothing counts its lines.
void ReadDescriptionFile(const CountedString& member) {
  FileRecord& file = State.CurrentFile;
  file.SetExtDescStart(-1);
  CountedString directory = ExtractDirectory();
  InputFile input;
  if (int err = OpenExtractedFile(input, directory, member)) RuntimeError(err, InDirectory(directory, member));
  TextFile text;
  AttachTextFile(text, input);
  NewChain chain;
  bool first = true;
  while (!TextFileAtEnd(text)) {
    CountedString line = TrimTrailing(ReadTextLine(text), ' ');
    if (first) {
      file.SetDescription(line);  // the field keeps the first 45 characters
      first = false;
      continue;
    }
    AddChainLine(State.ExtDescFile, chain, file.Name(), line);
  }
  // The chain is whole before the record can point to it: the caller
  // writes the record afterwards.
  file.SetExtDescStart(FinishChain(State.ExtDescFile, chain));
  CloseTextFile(text);
}
