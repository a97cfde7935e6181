// The single way the program stops on a user-facing error at start-up.
#pragma once

#include <string>

#include "util/counted_string.h"

// Help screen, the message (with its colour codes) on the row after it,
// exit code 1. The message also goes to standard error as one plain line,
// with the detail after it: the host paths behind the DOS names and the
// system's reason.
[[noreturn]] void FatalError(const CountedString& message, const std::string& detail = "");
// The help screen asked for, the cursor on the row after it, exit code 0.
[[noreturn]] void ShowHelp();
// The frame every fatal message shares: "|09", the small square,
// " |11ERROR   - |03".
CountedString FatalMessage(const char* text);
