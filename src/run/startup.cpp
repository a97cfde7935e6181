#include "run/startup.h"

#include <cstdlib>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "host/faults/dry_run_overlay.h"
#include "host/faults/fault_injection.h"
#include "host/io/dos_error.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "run/area_loop.h"
#include "run/closing_report.h"
#include "run/command_line.h"
#include "run/fatal_error.h"
#include "run/load_configuration.h"
#include "run/run_record.h"
#include "runerror/runtime_error.h"
#include "screen/console.h"
#include "state/run_options.h"
#include "util/version.h"

constexpr size_t ScreenSaveBytes = 4002;  // 4000 bytes of cells, cursor column and row

int ZelkMain(int argc, char** argv) {
  InitFaultInjection();
  IgnoreFileSizeSignal();
  std::vector<std::string> typed = SplitCommandLine(argc, argv);
  LongOptions longOptions = ReadLongOptions(typed);
  // Refused before anything is read or shown: a mistyped --dry-run must
  // never become a real run.
  if (!longOptions.Unknown.empty()) {
    WriteStderr(UnknownOptionMessage(longOptions.Unknown));
    return 1;
  }
  std::vector<CountedString> words = DosWords(typed);
  // The version line is all that is written: the screen is not set up.
  if (RequestedInfo(words, longOptions) == InfoRequest::Version) {
    WriteStdout("ZELK " ZELK_VERSION " - Kestrand File Maintenance Utility\n");
    return 0;
  }
  // Before anything of the BBS is opened, so that every change of the run
  // goes to the overlay.
  if (longOptions.DryRun) {
    if (int err = StartOverlay()) {
      WriteStderr(DryRunRefusal(err));
      return 1;
    }
  }
  InitConsole();
  ScreenSaveBuffer = static_cast<uint8_t*>(std::malloc(ScreenSaveBytes));
  if (ScreenSaveBuffer == nullptr) RuntimeError(DosOutOfMemory, "");
  SetDefaults();
  if (RequestedInfo(words, longOptions) == InfoRequest::Help) ShowHelp();
  BeginRunReport(typed, longOptions);
  Options.Archivers = longOptions.Archivers;
  ParseCommandLine(words);
  LoadConfiguration();
  RunAreaLoop();
  CloseAreaFile();
  ShowClosingReport();
  std::free(ScreenSaveBuffer);
  ScreenSaveBuffer = nullptr;
  EndProgram(0);
}
