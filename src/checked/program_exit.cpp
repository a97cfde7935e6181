#include "checked/program_exit.h"

#include <string>

#include "host/dos_error.h"
#include "screen/console.h"

namespace {

void WriteText(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<uint8_t>(ch));
}

}  // namespace

void RuntimeError(int code, const CountedString& dosName) {
  BeginExit();
  if (WhereX() != 1) WriteText("\r\n");
  // Written character by character: a file name is shown as it is, even
  // when it holds a "|".
  std::string line = "Runtime error " + std::to_string(code) + ": " + DosErrorMeaning(code);
  if (!dosName.Empty()) line += ": " + dosName.Str();
  WriteText(line);
  WriteText("\r\n");
  EndProgram(code);
}
