#include "run/startup.h"

#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "bbsdata/file_index.h"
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
#include "state/archive_problems.h"
#include "state/run_context.h"
#include "state/run_options.h"
#include "util/version.h"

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
  if (!ReserveScreenSave()) RuntimeError(DosOutOfMemory, "");
  // What the run keeps is kept here, in the frame every later call is made
  // from: the process ends inside this function (EndProgram never returns),
  // so the exit hooks still find all of it.
  RunOptions options = DefaultOptions();
  if (RequestedInfo(words, longOptions) == InfoRequest::Help) ShowHelp();
  std::vector<ArchiveProblem> archiveProblems;
  BeginRunReport(typed, longOptions, archiveProblems);
  options.Archivers = longOptions.Archivers;
  ParseCommandLine(words, options);
  ConfigRecord config;
  ArchiverTableRecord archiverTable;
  RecordFile areas;
  LoadConfiguration(options, config, archiverTable, areas);
  FileIndex index;
  index.Path = IndexPath(config.DataPath());
  ArchiverChoices archiverChoices;
  // From here on the passes only read the settings.
  const RunContext run{options, config, archiverTable, index, archiverChoices, archiveProblems};
  RunAreaLoop(run, areas);
  CloseAreaFile(areas);
  ShowClosingReport(ReportedAreas());
  ReleaseScreenSave();
  EndProgram(0);
}
