/*
 * Turns the zelk-files command line into one job and its exit code. Four Add functions describe a
 * subcommand each and bind its options to one FilesArgs, which the parser fills and RunJob then
 * reads. The convert job works on a list alone and runs without a BBS, while the other three get
 * one that WithBbs has opened. The jobs' output is collected in memory, so ZelkFilesMain writes
 * out the rest of it before it returns.
 */
#include "bulk/files_command.h"

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "bulk/convert.h"
#include "bulk/dupes.h"
#include "bulk/export.h"
#include "bulk/files_bbs.h"
#include "bulk/files_output.h"
#include "bulk/unlisted.h"
#include "host/faults/fault_injection.h"
#include "tool/tool_command_line.h"
#include "tool/tool_exit_codes.h"

namespace {

constexpr const char* Description =
    "Bulk jobs on the file areas of a Kestrand BBS. zelk-files only reads the BBS's files;\n"
    "what it adds goes into FILES.BBS lists for zelk /I to import.";

constexpr const char* BbsHelp =
    "the directory that holds CONFIG.KS (also /P:DIR; else KESTRAND, KS, BBS, the program's directory)";
constexpr const char* AreaHelp = "an area's listing name (UTILS) or its number from 1; none: every area";

// The parser keeps references to these fields from the Add calls until the parse is over, so the
// struct must stay where it is for that long; ZelkFilesMain holds it as a local. ExportFormat
// stays a word here, and RunJob turns it into the flag that RunExport takes.
struct FilesArgs {
  std::string Bbs;
  UnlistedOptions Unlisted;
  ConvertOptions Convert;
  ExportOptions Export;
  DupesOptions Dupes;
  std::string ExportFormat = "allfiles";
};

void AddUnlisted(CLI::App& app, FilesArgs& args) {
  CLI::App* sub =
      app.add_subcommand("unlisted", "the files in the areas' directories that no listing holds, as a FILES.BBS list");
  sub->add_option("AREA", args.Unlisted.Areas, AreaHelp);
  sub->add_flag("--write", args.Unlisted.Write,
                "write each area's list into its directory as the first free FILES.BBS, FILES.BB1 ... FILES.BB9");
  sub->add_option("--ignore", args.Unlisted.IgnoreFile, "pass over the names that match a shell pattern of FILE")
      ->type_name("FILE");
}

void AddConvert(CLI::App& app, FilesArgs& args) {
  CLI::App* sub = app.add_subcommand("convert", "a list in another dialect, written out in the import's form");
  // The words other than "auto" are those of DialectByName, so a new dialect has to be added in
  // both places. default_str only sets what the help shows; the value used when the option is
  // absent is the one ConvertOptions starts with.
  sub->add_option("--from", args.Convert.From, "the dialect of the list")
      ->check(CLI::IsMember({"auto", "native", "columns", "indented", "tabs", "descript.ion"}))
      ->default_str("auto");
  // A check accepts or refuses but rewrites nothing: "437" and "latin-1" arrive in Encoding as
  // typed, so its reader has to know every spelling listed here.
  sub->add_option("--encoding", args.Convert.Encoding,
                  "the list's characters: auto (UTF-8 when the whole list reads as it, else cp437), cp437, utf-8, "
                  "latin1")
      ->check(CLI::IsMember({"auto", "cp437", "437", "utf-8", "utf8", "latin1", "latin-1", "iso-8859-1"}))
      ->default_str("auto");
  sub->add_flag("--in-place", args.Convert.InPlace,
                "replace the list itself (through a temporary) instead of writing to standard output; only when "
                "no line is left out");
  sub->add_flag("--set-times", args.Convert.SetTimes,
                "give each file in the list's directory the date of its entry's date column");
  sub->add_option("FILE", args.Convert.File, "the list")->required();
}

void AddExport(CLI::App& app, FilesArgs& args) {
  CLI::App* sub =
      app.add_subcommand("export", "the ALLFILES or NEWFILES list callers download, or one area as a FILES.BBS");
  sub->add_option("AREA", args.Export.Areas, AreaHelp);
  sub->add_option("--new", args.Export.NewDays, "only the files uploaded within the last DAYS days (NEWFILES)")
      ->type_name("DAYS")
      ->check(CLI::Range(0, 36500));
  // A transform runs ahead of the checks, so "all-files" has become "allfiles" by the time
  // IsMember compares it. Without that order the alias would be refused.
  sub->add_option("--format", args.ExportFormat,
                  "allfiles: every area, a header each, without colour codes; files.bbs: one area in the "
                  "import's form, texts as stored")
      ->transform(CLI::Transformer({{"all-files", "allfiles"}}))
      ->check(CLI::IsMember({"allfiles", "files.bbs"}))
      ->default_str("allfiles");
  sub->add_flag("--utf8", args.Export.Utf8, "UTF-8 with LF line ends instead of code page 437 with CR LF");
}

void AddDupes(CLI::App& app, FilesArgs& args) {
  CLI::App* sub = app.add_subcommand("dupes", "the listed files whose contents are equal, across every area");
  sub->add_flag("--json", args.Dupes.Json, "a JSON list of groups: area, listing, name, path and size of each file");
}

// RunJob takes any result but zero as a reason to stop, so this relies on ToolExitOk being 0.
int WithBbs(const FilesArgs& args, ToolBbs& bbs) {
  std::string error;
  if (OpenToolBbs(args.Bbs, bbs, error)) return ToolExitOk;
  Warn(error);
  return ToolExitNoBbs;
}

int RunJob(const CLI::App& app, const FilesArgs& args) {
  // Comes before the BBS is opened, so that a list can be converted on a machine that has no
  // CONFIG.KS.
  if (app.got_subcommand("convert")) return RunConvert(args.Convert);
  ToolBbs bbs;
  if (int code = WithBbs(args, bbs)) return code;
  if (app.got_subcommand("unlisted")) return RunUnlisted(bbs, args.Unlisted);
  if (app.got_subcommand("dupes")) return RunDupes(bbs, args.Dupes);
  if (app.got_subcommand("export")) {
    // The arguments are const here, so the flag is set in a copy.
    ExportOptions options = args.Export;
    options.FilesBbs = args.ExportFormat == "files.bbs";
    return RunExport(bbs, options);
  }
  // The parser already insists on one subcommand; this answers for a subcommand added to the
  // parser but not to this function.
  return ToolExitUsage;
}

}  // namespace

int ZelkFilesMain(int argc, char** argv) {
  InitFaultInjection();
  CLI::App app{Description, "zelk-files"};
  FilesArgs args;
  app.add_option("--bbs", args.Bbs, BbsHelp)->type_name("DIR");
  app.require_subcommand(1, 1);
  // Lets --bbs stand after the job's name too, as in "dupes --bbs DIR". Subcommands inherit the
  // setting when they are created, so it must come before the Add calls.
  app.fallthrough();
  app.footer(
      "Exit codes: 0 done, 1 a finding (a line left out, duplicates, a file or list that\n"
      "does not read or write; the output is complete all the same), 2 a wrong command\n"
      "line, 3 no BBS found (no CONFIG.KS, or it or FAREAS.DAT does not read).");
  AddUnlisted(app, args);
  AddConvert(app, args);
  AddExport(app, args);
  AddDupes(app, args);
  // A code of 0 or more ends the program here, before any job runs; a negative one means the words
  // were parsed and the job can start.
  if (int code = ParseToolWords(app, ToolWords(argc, argv)); code >= 0) return code;
  int code = RunJob(app, args);
  // Emit writes only when about 64 KB have gathered, so without this call the tail of the output,
  // or all of a short one, would be lost.
  EmitFlush();
  ReportFaultCount();
  return code;
}
