// zelk-files unlisted: the files in each area's file directory that no
// listing on the BBS holds, as a FILES.BBS list in the import's own form
// (one entry line per file, no description), for zelk /I to add.
#pragma once

#include <string>
#include <vector>

#include "bulk/files_bbs.h"

struct UnlistedOptions {
  std::vector<std::string> Areas;  // listing names or numbers; none: every area
  bool Write = false;              // into each directory, as the first free FILES.BB?
  std::string IgnoreFile;          // host path of the shell patterns to pass over
};

// Returns the exit code: 0, or 1 when an area's directory could not be
// read or its list could not be written.
int RunUnlisted(ToolBbs& bbs, const UnlistedOptions& options);
