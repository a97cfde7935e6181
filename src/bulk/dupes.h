// zelk-files dupes: the listed files whose contents are equal, across
// every area. Files are grouped by size, then by a hash of their contents,
// and compared byte by byte before a group is reported. Read only.
#pragma once

#include "bulk/files_bbs.h"

struct DupesOptions {
  bool Json = false;
};

// Returns the exit code: 0 when no two files are the same, 1 when some are
// or a file could not be read (it is named and passed over).
int RunDupes(ToolBbs& bbs, const DupesOptions& options);
