/*
 * Lists the archiver table of a BBS, or changes one of its entries, one subcommand per process.
 * The parser fills one ArchiverArgs, the table's name comes from --file or through the BBS's
 * CONFIG.KS, and Edit reads all the entries into memory before it lists them or alters one. An
 * edit writes back just the entry it changed. Checks that fail end the process through Stop
 * instead of returning, so the code after them relies on their having passed.
 */
#include "archivers/archivers_command.h"

#include <string>
#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"
#include "host/faults/fault_injection.h"
#include "host/files/file_ops.h"
#include "host/files/matching_files.h"
#include "host/io/dos_error.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "import/archiver_choice.h"
#include "runerror/record_io.h"
#include "tool/cp437_text.h"
#include "tool/tool_bbs.h"
#include "tool/tool_command_line.h"
#include "util/dos_path_parts.h"
#include "util/name_match.h"

namespace {

constexpr const char* Program = "zelk-archivers";
// The table is handled as a file of records of one entry each, which is what lets a single entry
// be written without touching its neighbours.
constexpr int EntrySize = ArchiverTableRecord::EntrySize;
constexpr int EntryCount = ArchiverTableRecord::EntryCount;

struct ArchiverArgs {
  std::string File;
  std::string Archivers = "auto";
  std::string Bbs;
  // Stays 0, which is no entry, for list alone; the other subcommands require N from 1 to
  // EntryCount.
  int Entry = 0;
  std::string Extension;
  std::string Template;
};

// Ends the tool with one line on standard error.
[[noreturn]] void Stop(const std::string& message, int exitCode = ToolExitFindings) {
  HostExit(ToolFailure(Program, message, exitCode));
}

std::string Describe(int err, const CountedString& name) {
  return std::string(DosErrorMeaning(err)) + ": " + name.Str();
}

// The BBS's ARCHIVE.DAT, found as ZELK finds it.
CountedString DefaultTableName(const std::string& bbs) {
  CountedString directory = ToolBbsDirectory(bbs);
  // The name is appended without AddBackslash, so the directory must already end in its separator;
  // DataPath below goes through AddBackslash instead.
  if (!FileExists(directory + "CONFIG.KS")) Stop(NoBbsText(directory), ToolExitNoBbs);
  CountedString configName = directory + "CONFIG.KS";
  ConfigRecord config;
  if (int err = ReadToolConfig(configName, config)) Stop("cannot read " + Describe(err, configName), ToolExitNoBbs);
  return AddBackslash(config.DataPath()) + "ARCHIVE.DAT";
}

// A table made new: written whole under another name, flushed, then named.
void CreateTable(const CountedString& name) {
  // In the table's own directory, so that the rename below stays within one file system.
  CountedString scratch = DirectoryPart(name) + "ARCHIVE.NEW";
  RecordFile file;
  if (int err = CreateRecordFile(file, scratch, EntrySize)) Stop(Describe(err, scratch));
  const ArchiverTableRecord empty;
  WriteRecordsAt(file, 0, EntryCount, empty.Bytes.data());
  // Flushed before the rename, so that the table's name never stands for contents not yet written
  // out.
  FlushRecordFile(file);
  CloseRecordFile(file);
  if (int err = RenameDosFile(scratch, name)) Stop(Describe(err, name));
  // Opened again under its final name to reach its directory: until that is flushed too, a power
  // failure could still lose the rename.
  RecordFile named;
  MustOpenRecordFile(named, name, EntrySize);
  FlushDirectoryOf(named);
  CloseRecordFile(named);
}

// Opens the table and reads it into table; makes an empty one first when
// allowed and there is none.
void OpenTable(RecordFile& file, const CountedString& name, bool create, ArchiverTableRecord& table) {
  int err = OpenRecordFile(file, name, EntrySize);
  // Only a missing file leads to a new table. Any other error, such as denied access, falls
  // through to Stop, so a table that exists but does not open is never replaced.
  if (err == DosFileNotFound && create) {
    CreateTable(name);
    err = OpenRecordFile(file, name, EntrySize);
  }
  if (err != 0) Stop(Describe(err, name));
  // A longer file is accepted, and what lies beyond the last entry is neither read nor written.
  if (RecordCount(file) < EntryCount) {
    Stop("shorter than " + std::to_string(ArchiverTableRecord::Size) + " bytes: " + name.Str());
  }
  if (ReadRecordRun(file, 0, EntryCount, table.Bytes.data()) != EntryCount) {
    Stop(Describe(DosReadError, name));
  }
}

// Entries count from 1 but the file's records from 0: entry 3 is record 2, and its bytes start at
// Base(3) in the table.
void WriteEntry(RecordFile& file, const ArchiverTableRecord& table, int k) {
  WriteRecordsAt(file, k - 1, 1, table.Bytes.data() + ArchiverTableRecord::Base(k));
  FlushRecordFile(file);
}

// A text typed in UTF-8 as the table stores it, or a usage error.
CountedString StoredText(const char* what, const std::string& typed) {
  std::string cp437, problem;
  if (!Utf8ToCp437(typed, cp437, problem)) Stop(std::string(what) + ": " + problem, ToolExitUsage);
  return CountedString(cp437);
}

CountedString CheckedExtension(const std::string& typed) {
  CountedString extension = StoredText("extension", typed);
  // The size is taken after conversion, so it counts code page 437 characters: an é typed as two
  // UTF-8 bytes counts as one.
  if (extension.Empty() || extension.Size() > int(ArchiverTableRecord::ExtensionCapacity) ||
      extension.View().find_first_of(". \\/") != std::string_view::npos) {
    Stop("extension must be 1 to 3 characters without a dot: " + typed, ToolExitUsage);
  }
  return extension;
}

CountedString CheckedTemplate(const std::string& typed) {
  CountedString text = StoredText("template", typed);
  // Also true of an empty text, so both nothing and blanks alone are refused.
  if (text.View().find_first_not_of(' ') == std::string_view::npos) {
    Stop("the template is empty", ToolExitUsage);
  }
  if (text.Size() > int(ArchiverTableRecord::CommandCapacity)) {
    Stop("template longer than " + std::to_string(ArchiverTableRecord::CommandCapacity) + " characters", ToolExitUsage);
  }
  if (text.Find("~AF") == 0) WriteStderr(std::string(Program) + ": warning: the template has no ~AF (the archive)\n");
  return text;
}

void Warn(const std::string& text) { WriteStderr(std::string(Program) + ": warning: " + text + "\n"); }

// ZELK uses the highest-numbered active entry of an extension: an entry
// below another of its extension is never used, and one above it takes
// the other's place.
void WarnShadowing(const ArchiverTableRecord& table, int k) {
  // An entry that is off takes no part in the choice, so off and clear end here without a warning.
  if (!table.Active(k)) return;
  CountedString extension = table.Extension(k);
  std::string shown = Cp437ToShownUtf8(extension.View());
  // Looks at every other entry and warns once for each match. With ZIP active in 2, 3 and 7,
  // setting entry 3 warns that it shadows 2 and then that 7 shadows it.
  for (int j = 1; j <= EntryCount; ++j) {
    if (j == k || !table.Active(j) || !SameIgnoringCase(table.Extension(j).View(), extension.View())) {
      continue;
    }
    std::string us = "entry " + std::to_string(k) + " (" + shown + ")";
    std::string other = "entry " + std::to_string(j);
    Warn(j > k ? us + " is shadowed by active " + other + ", which zelk uses for ." + shown
               : us + " shadows active " + other + ", which zelk no longer uses");
  }
}

// Characters a text shows as: UTF-8 continuation bytes take no place.
size_t ShownWidth(const std::string& utf8) {
  size_t width = 0;
  // For é, bytes C3 A9, C3 masks to C0 and counts, A9 masks to 80 and does not: width 1.
  for (char c : utf8) width += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return width;
}

// Pads by shown width, since counting bytes would pull the columns out of line after a character
// beyond ASCII. Longer text is left whole, not cut.
std::string PaddedTo(std::string text, size_t width) {
  size_t shown = ShownWidth(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

// What zelk will use for an active entry on this host, on a line of its
// own below the entry's.
std::string UseLine(const ArchiverTableRecord& table, int k, ArchiverMode mode) {
  return "      uses " + Cp437ToShownUtf8(ChoiceText(ChooseArchiver(table, k, mode), mode)) + "\n";
}

void List(const ArchiverTableRecord& table, ArchiverMode mode) {
  std::string out;
  for (int k = 1; k <= EntryCount; ++k) {
    std::string number = (k < 10 ? " " : "") + std::to_string(k);
    CountedString extension = table.Extension(k);
    CountedString command = table.ExtractCommand(k);
    bool active = table.Active(k);
    // An entry that is off but still has a text is listed in full, so that what on would bring
    // back can be seen.
    if (!active && extension.Empty() && command.Empty()) {
      out += number + "  -\n";
      continue;
    }
    out += number + "  " + PaddedTo(active ? "on" : "off", 3) + "  " + PaddedTo(Cp437ToShownUtf8(extension.View()), 3) +
           "  " + Cp437ToShownUtf8(command.View()) + "\n";
    if (active) out += UseLine(table, k, mode);
  }
  WriteStdout(out);
}

// The parser keeps references to the fields of args, so args must outlive the parse.
void DescribeCommandLine(CLI::App& app, ArchiverArgs& args) {
  app.description(
      "Shows and edits the archiver table of a Kestrand BBS (ARCHIVE.DAT): for each of\n"
      "ten entries an extension and the command that extracts FILE_ID.DIZ and DESC.SDI.");
  app.get_formatter()->column_width(22);
  app.add_option("-f,--file", args.File, "the table (a DOS or host path)")->type_name("FILE");
  app.add_option("--bbs", args.Bbs, "the directory of CONFIG.KS, also /P:DIR")->type_name("DIR");
  app.require_subcommand(1);
  CLI::App* list = app.add_subcommand("list", "show the ten entries and what zelk uses for each on this host");
  list->add_option("--archivers", args.Archivers, "as zelk's --archivers: auto (the default), builtin or commands")
      ->type_name("MODE");
  CLI::App* set = app.add_subcommand("set", "entry N in use for EXT with TEMPLATE");
  // The four commands can share args.Entry because exactly one subcommand is accepted. N is added
  // here, before EXT and TEMPLATE below, because positional words are taken in the order they were
  // added.
  for (CLI::App* command :
       {set, app.add_subcommand("clear", "entry N empty, its texts removed"),
        app.add_subcommand("on", "entry N in use"), app.add_subcommand("off", "entry N kept, not used")}) {
    command->add_option("N", args.Entry, "the entry, 1 to 10")->required()->check(CLI::Range(1, EntryCount));
  }
  set->add_option("EXT", args.Extension, "the extension without its dot, as listings spell it")->required();
  set->add_option("TEMPLATE", args.Template, "~AF the archive, ~AI FILE_ID.DIZ DESC.SDI, ~AP the extraction directory")
      ->required();
  app.footer(
      "Texts are typed in UTF-8 and stored in code page 437. The highest-numbered active\n"
      "entry of an extension, in any letter case, is the one zelk uses (ZIP finds FILE.ZIP\n"
      "and file.zip). list tells, below each entry in use, what zelk uses for it on this host:\n"
      "the command, or the built-in reader where the command's program is not here.\n"
      "Exit codes: 0 done, 1 the table does not read or write, 2 a wrong command line,\n"
      "3 no BBS found (no CONFIG.KS where the BBS directory is looked for).");
}

// These names must match the ones given to add_subcommand.
std::string ChosenCommand(const CLI::App& app) {
  for (const char* name : {"list", "set", "clear", "on", "off"}) {
    if (app.got_subcommand(name)) return name;
  }
  return "";
}

void Edit(const std::string& command, const ArchiverArgs& args, const CountedString& tableName) {
  // Checked before the table is opened, so that a refused edit changes nothing.
  CountedString extension, text;
  if (command == "set") {
    extension = CheckedExtension(args.Extension);
    text = CheckedTemplate(args.Template);
  }
  RecordFile file;
  ArchiverTableRecord table;
  // Only set may create the table; list, clear, on and off report a missing one as an error.
  OpenTable(file, tableName, command == "set", table);
  if (command == "list") {
    ArchiverMode mode = ArchiverMode::Auto;
    if (!ParseArchiverMode(args.Archivers, mode)) Stop("--archivers is auto, builtin or commands", ToolExitUsage);
    List(table, mode);
  } else {
    int k = args.Entry;
    if (command == "set") {
      table.SetActive(k, true);
      table.SetExtension(k, extension);
      table.SetExtractCommand(k, text);
    } else if (command == "clear") {
      table.SetActive(k, false);
      table.SetExtension(k, "");
      table.SetExtractCommand(k, "");
    } else {
      // The texts stay as they are, so off followed by on restores the entry.
      table.SetActive(k, command == "on");
    }
    // Written before the warnings, which look at the changed table in memory and do not undo the
    // edit.
    WriteEntry(file, table, k);
    WarnShadowing(table, k);
  }
  CloseRecordFile(file);
}

int RunArchivers(int argc, char** argv) {
  ArchiverArgs args;
  CLI::App app(Program);
  app.name(Program);
  DescribeCommandLine(app, args);
  // A negative code means carry on; zero or more is the exit code of a run that ends here.
  if (int code = ParseToolWords(app, ToolWords(argc, argv)); code >= 0) return code;
  if (args.File.size() > CountedString::Capacity) Stop("file name too long", ToolExitUsage);
  // With --file no BBS is looked for, so the table can be edited where there is no CONFIG.KS.
  CountedString tableName = args.File.empty() ? DefaultTableName(args.Bbs) : CountedString(args.File);
  Edit(ChosenCommand(app), args, tableName);
  return ToolExitOk;
}

}  // namespace

void ZelkArchiversMain(int argc, char** argv) {
  // Comes first, so that it is set up before any file is opened.
  InitFaultInjection();
  HostExit(RunArchivers(argc, argv));
}
