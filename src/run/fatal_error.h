// The single way the program stops on a user-facing error at start-up.
#pragma once

#include "util/counted_string.h"

// Help screen, the message (with its colour codes) on row 22, exit code 1.
[[noreturn]] void FatalError(const CountedString& message);
// The help screen asked for: rows 1 to 21, the cursor on row 22, exit code 0.
[[noreturn]] void ShowHelp();
// The frame every fatal message shares: "|09" 0xFE " |11ERROR   - |03".
CountedString FatalMessage(const char* text);
