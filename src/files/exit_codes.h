// The exit codes of zelk-files: those every operator's tool gives
// (tool/tool_command_line.h), here without the command line's library.
#pragma once

constexpr int ExitOk = 0;
constexpr int ExitFindings = 1;  // something was passed over, left out or could not be read
constexpr int ExitUsage = 2;     // the command line is wrong
constexpr int ExitNoBbs = 3;     // no CONFIG.KS where the BBS is looked for
