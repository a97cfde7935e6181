#include "show/show_command.h"

#include <cctype>
#include <string>
#include <string_view>

#include "host/terminal.h"
#include "util/version.h"
#include "show/area_check.h"
#include "show/listing_view.h"
#include "show/show_output.h"
#include "show/shown_bbs.h"

namespace {

constexpr int ExitFindings = 1;
constexpr int ExitUsage = 2;

constexpr const char* HelpText =
    "Usage: zelk-show [options] [AREA]\n"
    "Shows the file areas of a Kestrand BBS without changing anything.\n"
    "\n"
    "  (no AREA)         list the areas: number, records, CD-ROM flag, name, listing, files\n"
    "  AREA              every file of one area: its number as zelk's status screen\n"
    "                    shows it (from 1) or its listing name (UTILS)\n"
    "  --check           report what a maintenance run would find, in AREA or in every\n"
    "                    area; exit code 1 when it finds something\n"
    "  --json            the same as JSON\n"
    "  --codes           show colour codes as typed (|15) instead of colours or nothing\n"
    "  --bbs DIR, /P:DIR the directory that holds CONFIG.KS (else KESTRAND, KS, BBS,\n"
    "                    the program's own directory)\n"
    "  -h, --help        this text\n"
    "  --version         the version\n";

struct ShowArgs {
  std::string Bbs;
  std::string Area;
  bool Json = false;
  bool Check = false;
  bool Codes = false;
  bool Help = false;
  bool Version = false;
  std::string Error;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool ApplyFlag(ShowArgs& args, std::string_view word) {
  if (word == "--json") return args.Json = true;
  if (word == "--check") return args.Check = true;
  if (word == "--codes") return args.Codes = true;
  if (word == "--version") return args.Version = true;
  if (word == "-h" || word == "--help" || word == "-?" || word == "/?") return args.Help = true;
  return false;
}

ShowArgs ParseShowArgs(int argc, char** argv) {
  ShowArgs args;
  for (int a = 1; a < argc; ++a) {
    std::string_view word = argv[a];
    if (ApplyFlag(args, word)) continue;
    if (word == "--bbs" && a + 1 < argc) {
      args.Bbs = argv[++a];
    } else if (word.starts_with("--bbs=")) {
      args.Bbs = word.substr(6);
    } else if (StartsWithNoCase(word, "/p:") && word.size() > 3) {
      args.Bbs = word.substr(3);
    } else if (word.starts_with("-") || !args.Area.empty()) {
      args.Error = "unexpected argument " + std::string(word);
    } else {
      args.Area = word;
    }
  }
  return args;
}

int Fail(const std::string& message) {
  WriteStderr("zelk-show: " + message + "\n");
  return ExitUsage;
}

}  // namespace

int ZelkShowMain(int argc, char** argv) {
  ShowArgs args = ParseShowArgs(argc, argv);
  if (args.Help) {
    WriteStdout(HelpText);
    return 0;
  }
  if (args.Version) {
    WriteStdout("zelk-show " ZELK_VERSION "\n");
    return 0;
  }
  if (!args.Error.empty()) return Fail(args.Error + " (zelk-show --help shows the options)");
  ShownCodes = args.Codes                              ? ColourCodes::Keep
               : (!args.Json && StdoutIsTerminal())    ? ColourCodes::Colour
                                                       : ColourCodes::Strip;
  ShownBbs bbs;
  std::string error;
  if (!OpenShownBbs(CountedString(args.Bbs), bbs, error)) return Fail(error);
  int64_t area = -1;
  if (!args.Area.empty()) {
    area = FindShownArea(bbs, args.Area);
    if (area < 0) return Fail("no area " + args.Area + " (zelk-show lists the areas)");
  }
  ViewFormat format = args.Json ? ViewFormat::Json : ViewFormat::Text;
  int code = 0;
  if (args.Check) {
    code = CheckAreas(bbs, area, format) == 0 ? 0 : ExitFindings;
  } else if (area < 0) {
    ShowAreaList(bbs, format);
  } else {
    ShowArea(bbs, area, format);
  }
  FlushOut();
  return code;
}
