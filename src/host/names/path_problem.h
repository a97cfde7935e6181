// The host's side of a failure on a DOS path, in words for the operator:
// the one line on standard error that goes with a fatal or run-time error
// names the host path and the system's reason, which the DOS error number
// on the screen cannot.
#pragma once

#include <string>

#include "util/counted_string.h"

// "HOSTPATH: REASON". The reason is the system's text for err when err is
// not 0; otherwise what a look at the path finds now (a missing file or
// directory, a directory where a file belongs, a read-only file). A drive
// without its variable gives "drive D: has no ZELK_DRIVE_D variable".
std::string PathProblem(const CountedString& dosPath, int err = 0);
// The host path a DOS path maps to, or the same words for a drive without
// its variable.
std::string HostPathText(const CountedString& dosPath);
// The same for a call that failed with DOS error code, errno being err
// right after it: err is the reason when it gives that code; otherwise
// (the code came from a check of the program's own, or errno is stale)
// the code's own words or a look at the path.
std::string FailureText(const CountedString& dosPath, int code, int err);
// For a directory the program looks for files in: empty when it is there;
// else "HOSTPATH: REASON", or the words for a drive without its variable.
std::string MissingDirectoryText(const CountedString& dosDirectory);
