// zelk-files export: the lists callers download, on standard output.
// ALLFILES (or NEWFILES with a number of days) has a header per area and
// each file with its name, size, date and description, the further lines
// indented under it, without colour codes; the FILES.BBS form is one
// area's listing in the import's own form with every text as stored, so
// that zelk /I on another BBS gives the same names, descriptions and
// extended lines. Code page 437 with CR LF, or UTF-8 with LF.
#pragma once

#include <string>
#include <vector>

#include "bulk/files_bbs.h"

struct ExportOptions {
  std::vector<std::string> Areas;  // listing names or numbers; none: every area
  int NewDays = -1;                // only files uploaded within so many days; -1: every file
  bool FilesBbs = false;           // the FILES.BBS form of one area instead of ALLFILES
  bool Utf8 = false;
};

// Returns the exit code: 0, 1 when a listing could not be read (to its end),
// 2 for a FILES.BBS form without exactly one area.
int RunExport(ToolBbs& bbs, const ExportOptions& options);
