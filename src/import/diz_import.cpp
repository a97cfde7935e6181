#include "import/diz_import.h"

#include "bbsdata/archive_table.h"
#include "bbsdata/area_files.h"
#include "bbsdata/ext_desc_chain.h"
#include "bbsdata/listing_records.h"
#include "host/files/archive_reader.h"
#include "host/files/extract_files.h"
#include "host/io/dos_error.h"
#include "host/names/dos_path.h"
#include "host/process/child_process.h"
#include "host/process/exit_chain.h"
#include "host/process/run_cleanup.h"
#include "host/process/shell_text.h"
#include "host/process/system.h"
#include "import/archiver_choice.h"
#include "import/run_command.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"
#include "runerror/text_file.h"
#include "screen/console.h"
#include "state/archive_problems.h"
#include "state/status_screen.h"
#include "util/dos_path_parts.h"
#include "util/text.h"

namespace {

constexpr const char* ExtractDirectoryName = "$$ZELK$$.TMP";
// How much of a description file is read at most.
constexpr int DescriptionLineLimit = 1000;
constexpr size_t DescriptionByteLimit = 65536;
// Looked for in this order; only the first one found is read.
constexpr const char* DescriptionFiles[] = {"FILE_ID.DIZ", "DESC.SDI"};
// What a shell answers for a program it cannot find or cannot start.
constexpr int ShellNotExecutable = 126;
constexpr int ShellNotFound = 127;

CountedString Quoted(const CountedString& name) { return "\"" + name + "\""; }

void RemoveExtractDirectory() { RemovePrivateDirectory(); }

// The choice of each entry, made at its first archive of the run and kept
// by the run with the command it was made for.
const ArchiverChoice& ChoiceFor(ArchiverChoices& choices, const ArchiverTableRecord& table, int k, ArchiverMode mode) {
  KnownChoice& known = choices.Entries[k];
  if (!known.Made || known.Mode != mode || known.Command != table.ExtractCommand(k) ||
      known.Extension != table.Extension(k)) {
    known = {true, mode, table.ExtractCommand(k), table.Extension(k), ChooseArchiver(table, k, mode)};
  }
  return known.Choice;
}

// The listing name as the operator spells it: "PROG.ZIP".
std::string ShownName(const CountedString& listingName) {
  return TrimTrailing(NamePart(listingName), ' ').Str() + ExtensionPart(listingName).Str();
}

// Told on standard error at its first archive; the report counts them all.
void NoteProblem(AreaContext& area, const CountedString& listingName, ArchiveProblem problem) {
  CountedString extension = TrimTrailing(ExtensionPart(listingName), ' ');
  if (extension.Size() < 2) return;  // a name without extension is no archive of any type
  problem.Extension = UpperAscii(extension.View().substr(1));
  if (NoteArchiveProblem(area.Run.ArchiveProblems, problem, {area.Files.AreaNumber, ShownName(listingName)})) {
    WarnOnStderr(ArchiveProblemText(problem));
  }
}

// Why a command's run shows that it cannot run here, or empty when it ran.
std::string CannotRunReason(uint8_t result, int exitStatus) {
  if (result != 0 && result != CommandStopped) return DosErrorMeaning(result) + std::string(" at its start");
  if (exitStatus == ShellNotFound) return "not found, exit code 127";
  if (exitStatus == ShellNotExecutable) return "not executable, exit code 126";
  return {};
}

// Links and special files left in the directory count as not extracted
// (an uploader could otherwise have any file of the host published as a
// description). Everything there is removed, what DOS could not delete
// included; a removal that fails all the same ends the run.
void EmptyExtractDirectory(const std::string& directory) {
  CountedString failedName;
  if (int err = DeleteExtractedFiles(directory, failedName)) RuntimeError(err, failedName);
}

// The archive read by the configured command: extracted into the
// extraction directory, read from there, and the directory emptied.
bool ExtractWithCommand(AreaContext& area, FileRecord& file, const CountedString& listingName, int k) {
  const ArchiverTableRecord& table = area.Run.ArchiverTable;
  // An archive whose path does not resolve is absent; one whose name an
  // archiver would take for a wildcard is not handed to it.
  std::string archive = ArchiveShellWord(area.Files.CurrentArea.FilePath() + listingName);
  if (archive.empty()) return false;
  const std::string& directory = ExtractDirectory();
  std::string command = BuildExtractCommand(table, k, archive, HostPathWord(directory, true));
  EmptyExtractDirectory(directory);
  bool found = false;
  int exitStatus = -1;
  uint8_t result = RunCommand(command, exitStatus);
  std::string reason = CannotRunReason(result, exitStatus);
  if (!reason.empty()) {
    ArchiveProblem problem;
    problem.Kind = ArchiveProblemKind::CannotRun;
    problem.Command = table.ExtractCommand(k).Str();
    problem.Reason = reason;
    NoteProblem(area, listingName, problem);
  }
  if (result != CommandStopped) {
    for (const char* member : DescriptionFiles) {
      if (!ExtractedFileThere(directory, member)) continue;
      found = true;
      ReadDescriptionFile(area, file, member);
      break;
    }
  }
  EmptyExtractDirectory(directory);
  return found;
}

// The archive read in memory by the built-in reader, under the limits of
// an extracted file and of an archiver's time.
bool ReadWithBuiltIn(AreaContext& area, FileRecord& file, const CountedString& listingName) {
  HostPathResult host = ResolveDosPath(area.Files.CurrentArea.FilePath() + listingName);
  if (host.Error != 0 || !host.Exists) return false;
  // No extraction directory is made, so no other run would remove those
  // of killed runs.
  RemoveStaleRunDirectories();
  ArchiveMemberText text = ReadArchiveMember(host.Path, {DescriptionFiles[0], DescriptionFiles[1]},
                                             DescriptionByteLimit, int64_t(ChildTimeLimitSeconds()) * 1000);
  if (text.Member < 0) return false;
  TextFile member;
  AttachTextBytes(member, text.Bytes, text.Cut);
  ReadDescriptionText(area, file, DescriptionFiles[text.Member], member);
  return true;
}

}  // namespace

// Made at the first archive of the run, removed when the run ends.
const std::string& ExtractDirectory() {
  static std::string directory;
  if (directory.empty()) {
    std::string made;
    if (int err = MakePrivateDirectory(ExtractDirectoryName, made))
      RuntimeError(err, DosSpelling(TemporaryBaseDirectory()));
    if (!AddExitHook(RemoveExtractDirectory)) RuntimeError(DosOutOfMemory, "");
    directory = made;
  }
  return directory;
}

bool ReimportListedDiz(AreaContext& area, FileRecord& file) {
  CountedString name = file.Name();
  ShowActivity("|15" + Quoted(name) + " - Checking for FILE_ID.DIZ ");
  if (!ExtractDescriptionFiles(area, file, name)) return false;
  // Written back in place next, the record could reach the disk before the
  // blocks it now points to: they go first. A staged record reaches the
  // live listing only through the commit, which flushes the blocks before.
  if (!area.Commit.Active) FlushRecordFile(area.Files.ExtDescFile);
  return true;
}

// The record is new: the archive's first line leaves nothing of the
// list's description beyond its length.
bool ImportNewFileDiz(AreaContext& area, FileRecord& file, const CountedString& listingName) {
  ShowActivity("|15" + Quoted(listingName) + " checking for FILE_ID.DIZ");
  if (!ExtractDescriptionFiles(area, file, listingName)) return false;
  file.SetCreatedDescription(file.Description());
  return true;
}

// An archiver stopped at the time limit counts as one that extracted
// nothing: what it left may be cut short.
bool ExtractDescriptionFiles(AreaContext& area, FileRecord& file, const CountedString& listingName) {
  const ArchiverTableRecord& table = area.Run.ArchiverTable;
  CountedString extension = ExtensionPart(listingName);
  int k = FindArchiver(table, extension);
  if (k == 0) {
    NoteProblem(area, listingName, ArchiveProblem{});
    return false;
  }
  const ArchiverChoice& choice = ChoiceFor(area.Run.Choices, table, k, area.Run.Options.Archivers);
  bool found = choice.Use == ArchiverUse::BuiltIn ? ReadWithBuiltIn(area, file, listingName)
                                                  : ExtractWithCommand(area, file, listingName, k);
  if (found) ++area.Outcome.Changed.Diz;
  return found;
}

void ReadDescriptionFile(AreaContext& area, FileRecord& file, const CountedString& member) {
  const std::string& directory = ExtractDirectory();
  InputFile input;
  if (int err = OpenExtractedFile(input, directory, member)) RuntimeError(err, DosSpelling(directory + member.Str()));
  TextFile text;
  AttachTextFile(text, input);
  LimitTextFile(text, DescriptionByteLimit);
  ReadDescriptionText(area, file, member, text);
}

// A description comes from an uploader's archive: only its first lines
// and bytes are read, so that no archive can grow the extended
// descriptions without end. What is left out is noted for the report.
void ReadDescriptionText(AreaContext& area, FileRecord& file, const CountedString& member, TextFile& text) {
  file.SetExtDescStart(-1);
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
