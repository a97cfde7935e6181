// The directory search of the DOS rules: the ordinary files a DOS 8.3
// wildcard pattern matches, as the run has left them.
#pragma once

#include <vector>

#include "util/counted_string.h"

// The ordinary files (regular, name not starting with a dot) that match a
// DOS 8.3 wildcard pattern, in byte order of their host names. Returns 0
// with at least one name, else 18 (none), 3 (no such directory) or 15.
int FindFiles(const CountedString& pattern, std::vector<CountedString>& names);
