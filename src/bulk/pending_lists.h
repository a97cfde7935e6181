// The FILES.BB? lists already waiting in a directory for zelk /I: the files
// they name are not offered again in another list.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "host/names/dir_listing.h"
#include "util/counted_string.h"

struct PendingNames {
  std::unordered_set<std::string> Names;  // normalised listing names
};

// Reads every FILES.BB? among the entries (the directory is filePath) and
// keeps the names of their entry lines; a list that does not read is
// passed over.
void ReadPendingLists(const CountedString& filePath, const std::vector<HostEntry>& entries, PendingNames& pending);
bool IsPending(const PendingNames& pending, const CountedString& listingName);
