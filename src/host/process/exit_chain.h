// The one way the process ends: the chain of exit hooks runs (the last one
// added first), then the process exits. The console adds the drawing of its
// final screen as the first hook, so that it runs after every other one.
#pragma once

using ExitHook = void (*)();

// Puts a hook in front of the chain of exit hooks (the only callback the
// program has). False when the chain is full.
bool AddExitHook(ExitHook hook);
// Puts a hook at the far end of the chain, to run after every other one
// (the drawing of the final screen included): the run report follows the
// final screen. False when the chain is full.
bool AddLastExitHook(ExitHook hook);

[[noreturn]] void EndProgram(int exitCode);

// True once the process has begun to end (EndProgram or RuntimeError); a
// Ctrl-Break is then no longer acted on.
bool ExitInProgress();
// The exit code the process is ending with, for the hooks (0 before).
int EndingExitCode();
// Marks the process as ending without running the chain yet (the run-time
// error path, which first writes its message).
void BeginExit();
