#include "run/startup.h"

#include <cstdlib>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "host/dos_error.h"
#include "host/fault_injection.h"
#include "host/system.h"
#include "host/terminal.h"
#include "import/swap.h"
#include "state/run_options.h"
#include "run/area_loop.h"
#include "run/closing_report.h"
#include "run/command_line.h"
#include "run/fatal_error.h"
#include "run/load_configuration.h"
#include "screen/console.h"
#include "checked/program_exit.h"
#include "util/version.h"

constexpr size_t ScreenSaveBytes = 4002;  // 4000 bytes of cells, cursor column and row

int ZelkMain(int argc, char** argv) {
  InitFaultInjection();
  std::vector<CountedString> words = CommandLineWords(argc, argv);
  // The version line is all that is written: the screen is not set up.
  if (RequestedInfo(words) == InfoRequest::Version) {
    WriteStdout("ZELK " ZELK_VERSION " - Kestrand File Maintenance Utility\n");
    return 0;
  }
  InitConsole();
  DetectVideo();
  ShareLoaded = ShareInstalled();
  InstallSwapExitHook();
  ScreenSaveBuffer = static_cast<uint8_t*>(std::malloc(ScreenSaveBytes));
  if (ScreenSaveBuffer == nullptr) RuntimeError(DosOutOfMemory, "");
  SetDefaults();
  if (RequestedInfo(words) == InfoRequest::Help) ShowHelp();
  ParseCommandLine(words);
  LoadConfiguration();
  RunAreaLoop();
  CloseAreaFile();
  ShowClosingReport();
  std::free(ScreenSaveBuffer);
  ScreenSaveBuffer = nullptr;
  EndProgram(0);
}
