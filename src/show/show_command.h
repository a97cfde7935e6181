// zelk-show: the command line of the listing viewer and what it runs.
#pragma once

// Returns the exit code: 0, 1 when --check found something, 2 when the
// command line or the BBS is wrong.
int ZelkShowMain(int argc, char** argv);
