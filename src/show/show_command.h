// zelk-show: the command line of the listing viewer and what it runs.
#pragma once

// Returns the exit code (tool/tool_command_line.h): 0, 1 when --check
// found something, 2 for a wrong command line, 3 when no BBS is found.
int ZelkShowMain(int argc, char** argv);
