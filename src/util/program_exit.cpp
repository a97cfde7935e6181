#include "util/program_exit.h"

#include <string>

#include "host/dos_error.h"
#include "host/system.h"
#include "util/console.h"

namespace {

constexpr int MaxExitHooks = 8;  // the runner of child programs needs one

// The chain of exit hooks; the last one added runs first.
struct ExitState {
  ExitHook Hooks[MaxExitHooks] = {};
  int HookCount = 0;
  bool Ending = false;
  bool ConsoleFinished = false;
};

ExitState Exit;

void WriteText(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<uint8_t>(ch));
}

}  // namespace

void AddExitHook(ExitHook hook) {
  // A hook added while the chain is being run would make the exit path open-ended.
  if (Exit.Ending || hook == nullptr) return;
  if (Exit.HookCount == MaxExitHooks) RuntimeError(DosOutOfMemory, "");
  Exit.Hooks[Exit.HookCount++] = hook;
}

bool ExitInProgress() { return Exit.Ending; }

// Every hook is taken out of the chain before it runs and the console is
// finished once, so a failure inside the exit path that comes back here
// goes on with what is left instead of starting over.
void EndProgram(int exitCode) {
  Exit.Ending = true;
  while (Exit.HookCount > 0) {
    ExitHook hook = Exit.Hooks[--Exit.HookCount];
    hook();
  }
  if (!Exit.ConsoleFinished) {
    Exit.ConsoleFinished = true;
    FinishConsole();
  }
  HostExit(exitCode);
}

void RuntimeError(int code, const CountedString& dosName) {
  Exit.Ending = true;
  if (WhereX() != 1) WriteText("\r\n");
  // Written character by character: a file name is shown as it is, even
  // when it holds a "|".
  std::string line = "Runtime error " + std::to_string(code) + ": " + DosErrorMeaning(code);
  if (!dosName.Empty()) line += ": " + dosName.Str();
  WriteText(line);
  WriteText("\r\n");
  EndProgram(code);
}
