// The one way the process ends: the exit hook runs, the console shows its
// final screen and writes the dump, then the process exits.
#pragma once

#include "util/counted_string.h"

using ExitHook = void (*)();

// Puts a hook in front of the chain of exit hooks (the only callback the
// program has: the child-program runner releases its swap space there).
void AddExitHook(ExitHook hook);

[[noreturn]] void EndProgram(int exitCode);

// True once the process has begun to end (EndProgram or RuntimeError); a
// Ctrl-Break is then no longer acted on.
bool ExitInProgress();

// The run-time error path: writes "Runtime error N: MEANING: DOSNAME" on the
// screen and ends the process with exit code N.
[[noreturn]] void RuntimeError(int code, const CountedString& dosName);
