#include "host/process/exit_chain.h"

#include "host/process/system.h"

namespace {

constexpr int MaxExitHooks = 8;  // the console needs one; room for a few more

// The chain of exit hooks; the last one added runs first.
struct ExitState {
  ExitHook Hooks[MaxExitHooks] = {};
  int HookCount = 0;
  bool Ending = false;
  int Code = 0;
};

// Constant-initialised, so that a hook added while static objects are set
// up finds it ready.
constinit ExitState Exit;

}  // namespace

bool AddExitHook(ExitHook hook) {
  // A hook added while the chain is being run would make the exit path open-ended.
  if (Exit.Ending || hook == nullptr) return true;
  if (Exit.HookCount == MaxExitHooks) return false;
  Exit.Hooks[Exit.HookCount++] = hook;
  return true;
}

bool AddLastExitHook(ExitHook hook) {
  if (Exit.Ending || hook == nullptr) return true;
  if (Exit.HookCount == MaxExitHooks) return false;
  for (int i = Exit.HookCount; i > 0; --i) Exit.Hooks[i] = Exit.Hooks[i - 1];
  Exit.Hooks[0] = hook;
  ++Exit.HookCount;
  return true;
}

bool ExitInProgress() { return Exit.Ending; }

int EndingExitCode() { return Exit.Code; }

void BeginExit() { Exit.Ending = true; }

// Every hook is taken out of the chain before it runs, so a failure inside
// the exit path that comes back here goes on with what is left instead of
// starting over.
void EndProgram(int exitCode) {
  Exit.Ending = true;
  Exit.Code = exitCode;
  while (Exit.HookCount > 0) {
    ExitHook hook = Exit.Hooks[--Exit.HookCount];
    hook();
  }
  HostExit(exitCode);
}
