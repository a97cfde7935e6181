// The run-time error path, the one way an unexpected failure ends the run.
// The exit hooks and EndProgram are in host/exit_chain.h.
#pragma once

#include "host/process/exit_chain.h"
#include "util/counted_string.h"

// Writes "Runtime error N: MEANING: DOSNAME" on the screen and ends the
// process with exit code N.
[[noreturn]] void RuntimeError(int code, const CountedString& dosName);
