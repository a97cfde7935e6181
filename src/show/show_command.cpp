/*
 * Parses the command line, opens the BBS, and runs one of three things: the check, the area list
 * or the listing of one area. Options land in ShowArgs, from which the output format and the
 * treatment of colour codes are settled before anything is printed. Output is collected on the way
 * and has to be flushed at the end.
 */
#include "show/show_command.h"

#include <string>

#include "host/process/system.h"
#include "host/process/terminal.h"
#include "show/area_check.h"
#include "show/listing_view.h"
#include "show/show_output.h"
#include "show/shown_bbs.h"
#include "tool/tool_command_line.h"

namespace {

constexpr const char* Program = "zelk-show";

// The initial values are what holds when an option is not given. The parser writes into these
// fields by reference, so the object must outlive the parsing.
struct ShowArgs {
  std::string Bbs;
  std::string Area;
  std::string Colour = "auto";
  bool Json = false;
  bool Check = false;
  bool Codes = false;
  bool CdRom = false;
};

void Describe(CLI::App& app, ShowArgs& args) {
  app.description(
      "Shows the file areas of a Kestrand BBS without changing anything: without AREA\n"
      "the areas (number, records, CD-ROM flag, name, listing, files), with AREA every\n"
      "file of that area. --check reports what a maintenance run would find or change,\n"
      "in AREA or in every area.");
  app.get_formatter()->column_width(22);
  app.add_option("AREA", args.Area, "its number from 1, or its listing name");
  app.add_flag("--check", args.Check, "what a run would find or change");
  app.add_flag("--cdrom", args.CdRom, "--check CD-ROM areas' files too (/R)");
  app.add_flag("--json", args.Json, "the same as JSON");
  app.add_flag("--codes", args.Codes, "colour codes as typed (|15)");
  // Other words are rejected while parsing, so ColoursWanted can take whatever is neither always
  // nor never as auto.
  app.add_option("--color", args.Colour, "colours: auto (default), always, never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->type_name("WHEN");
  app.add_option("--bbs", args.Bbs, "the directory of CONFIG.KS, also /P:DIR")->type_name("DIR");
  app.footer(
      "Without --bbs the BBS directory is KESTRAND, KS or BBS, else the program's own.\n"
      "--color=auto colours descriptions on a terminal unless NO_COLOR is set.\n"
      "Exit codes: 0 done (--check: nothing found), 1 --check found something,\n"
      "2 a wrong command line, 3 no BBS found (no CONFIG.KS, or it or FAREAS.DAT\n"
      "does not read).");
}

// Colours only where a person reads them: on a terminal unless NO_COLOR
// asks otherwise, or when asked for.
bool ColoursWanted(const ShowArgs& args) {
  if (args.Colour == "always") return true;
  if (args.Colour == "never") return false;
  return GetEnvironment("NO_COLOR").Empty() && StdoutIsTerminal();
}

}  // namespace

int ZelkShowMain(int argc, char** argv) {
  ShowArgs args;
  CLI::App app(Program);
  app.name(Program);
  Describe(app, args);
  // A negative result means carry on; 0 or more is the exit code to end with at once.
  if (int code = ParseToolWords(app, ToolWords(argc, argv)); code >= 0) return code;
  // --codes wins over --color, so both together keep the codes as typed. The choice affects the
  // text form only: JSON texts go through DosToUtf8, which keeps the codes.
  ColourCodes codes = args.Codes                            ? ColourCodes::Keep
                      : (!args.Json && ColoursWanted(args)) ? ColourCodes::Colour
                                                            : ColourCodes::Strip;
  ToolBbs bbs;
  std::string error;
  if (!OpenToolBbs(args.Bbs, bbs, error)) return ToolFailure(Program, error, ToolExitNoBbs);
  // -1 stands for no AREA given: the check then covers every area, and without --check the area
  // list is shown.
  int64_t area = -1;
  if (!args.Area.empty()) {
    area = FindToolArea(bbs, args.Area);
    if (area < 0) return ToolFailure(Program, "no area " + args.Area + " (zelk-show lists the areas)", ToolExitUsage);
  }
  ViewFormat format = args.Json ? ViewFormat::Json : ViewFormat::Text;
  int code = ToolExitOk;
  if (args.Check) {
    code = CheckAreas(bbs, area, format, args.CdRom) == 0 ? ToolExitOk : ToolExitFindings;
  } else if (area < 0) {
    ShowAreaList(bbs, format, codes);
  } else {
    ShowArea(bbs, area, format, codes);
  }
  // Out writes by itself only once 64 KiB have gathered, so without this a short listing would not
  // appear at all.
  FlushOut();
  return code;
}
