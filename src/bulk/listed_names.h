// The names the BBS lists anywhere, as the import's duplicate check sees
// them: every name of FILES.IDX and of every area's listing, in the form
// names are compared in (no blanks, ASCII letters in upper case).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "bulk/files_bbs.h"

struct ListedNames {
  std::unordered_set<std::string> Names;
};

// Reads the index and every listing; a file that does not read is named
// in problems, one line each, and what was read of it counts.
void CollectListedNames(ToolBbs& bbs, ListedNames& listed, std::vector<std::string>& problems);
// True when a name (a host name or a listing name) is listed, in any letter
// case and with any filler blanks.
bool IsListed(const ListedNames& listed, const CountedString& name);
