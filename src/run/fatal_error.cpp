#include "run/fatal_error.h"

#include "screen/screen_images.h"
#include "screen/console.h"
#include "checked/program_exit.h"

CountedString FatalMessage(const char* text) {
  return "|09" + CountedString::Of(SmallSquare) + " |11ERROR   - |03" + CountedString(text);
}

void ShowHelp() {
  ClearScreen();
  ShowScreenImage(HelpScreen());
  GotoXY(1, HelpScreenRows + 1);
  EndProgram(0);
}

void FatalError(const CountedString& message) {
  ClearScreen();
  ShowScreenImage(HelpScreen());
  // From the help screen's last row a line break puts the message on row 22.
  GotoXY(1, HelpScreenRows);
  WriteColour("\r\n");
  WriteColour(message);
  WriteColour("|07\r\n");
  EndProgram(1);
}
