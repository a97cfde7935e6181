#include "run/fatal_error.h"

#include "host/process/exit_chain.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "runerror/runtime_error.h"
#include "screen/console.h"
#include "screen/screen_images.h"
#include "util/text.h"

namespace {

// The message without its colour codes and without the frame.
std::string PlainMessage(const CountedString& message) {
  std::string text = StripColourCodes(message).Str();
  std::string frame = CountedString::Of(SmallSquare).Str() + " ERROR   - ";
  return text.starts_with(frame) ? text.substr(frame.size()) : text;
}

// The help screen is the DOS program's and names only its options; the
// long ones of this program follow it on standard error, after the final
// screen.
void TellLongOptions() {
  WriteStderr(ProgramName() +
              ": also --dry-run (the whole run with nothing on disk changed), --report=FILE (the run report "
              "as JSON in FILE), --quiet (no run report on standard error), --archivers=auto|builtin|commands (what "
              "reads the archives' FILE_ID.DIZ), --version (the name and version)\n");
}

}  // namespace

CountedString FatalMessage(const char* text) {
  return "|09" + CountedString::Of(SmallSquare) + " |11ERROR   - |03" + CountedString(text);
}

void ShowHelp() {
  AddLastExitHook(TellLongOptions);
  ClearScreen();
  ShowScreenImage(HelpScreen());
  GotoXY(1, HelpScreenRows + 1);
  EndProgram(0);
}

void FatalError(const CountedString& message, const std::string& detail) {
  WriteStderr(ProgramName() + ": " + PlainMessage(message) + (detail.empty() ? "" : ": " + detail) + "\n");
  ClearScreen();
  ShowScreenImage(HelpScreen());
  // From the help screen's last row a line break puts the message on row 22.
  GotoXY(1, HelpScreenRows);
  WriteColour("\r\n");
  WriteColour(message);
  WriteColour("|07\r\n");
  EndProgram(1);
}
