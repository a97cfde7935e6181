#include "runerror/runtime_error.h"

#include <cerrno>
#include <string>

#include "host/io/dos_error.h"
#include "host/names/path_problem.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "screen/console.h"

namespace {

void WriteText(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<uint8_t>(ch));
}

// The host path and the system's reason, which the screen's DOS name and
// number cannot give. errno is the system's reason only when it maps to
// the number reported; otherwise the path is looked at again.
void ReportOnStderr(int code, const CountedString& dosName, int err) {
  std::string line = ProgramName() + ": Runtime error " + std::to_string(code) + ": ";
  line += dosName.Empty() ? std::string(DosErrorMeaning(code)) : FailureText(dosName, code, err);
  WriteStderr(line + "\n");
}

}  // namespace

void RuntimeError(int code, const CountedString& dosName) {
  int err = errno;
  BeginExit();
  if (WhereX() != 1) WriteText("\r\n");
  // Written character by character: a file name is shown as it is, even
  // when it holds a "|".
  std::string line = "Runtime error " + std::to_string(code) + ": " + DosErrorMeaning(code);
  if (!dosName.Empty()) line += ": " + dosName.Str();
  WriteText(line);
  WriteText("\r\n");
  ReportOnStderr(code, dosName, err);
  EndProgram(code);
}
