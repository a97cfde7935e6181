// Runs one external command line as a child program and comes back to the
// status screen as it was.
#pragma once

#include <cstdint>
#include <string>

// The result of a child that this program stopped at the time limit (or at
// a Ctrl-Break); a start that fails gives the DOS error number instead,
// which never reaches this value.
constexpr uint8_t CommandStopped = 255;

// Runs the line through the command interpreter, the shell, or, when it
// holds nothing that only the shell understands (host/shell_text.h), as
// the shell would run it. 0 when the child ran to its end, CommandStopped,
// or the error number of a failed start. The screen and the cursor are the
// same afterwards.
uint8_t RunCommand(const std::string& commandLine);
// The same, with the child's exit code in exitStatus (-1 when it did not
// end by itself or did not start).
uint8_t RunCommand(const std::string& commandLine, int& exitStatus);

// The program part to run: for a name without extension the first of
// NAME.EXE, NAME.COM and NAME.BAT found in the current directory, then in
// the part's own directory, as a quoted path; otherwise the part as
// written, for the shell to find on the PATH.
std::string SearchProgram(const std::string& programPart);
