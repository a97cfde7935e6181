// zelk-files convert --set-times: the files beside a list get the dates of
// its date column. A copy of the files has lost them, and the import takes
// a new file's date from its time stamp.
#pragma once

#include <string>
#include <vector>

#include "bulk/list_columns.h"
#include "bulk/list_directory.h"

// An entry's date, with the list line it came from.
struct ListedDate {
  int Line = 0;
  std::string Word;  // the name as the converted list writes it
  ListDate Date;
};

// Sets the time of each file named (local time, midnight when the list
// gives no time), leaving the files already at that time alone; names each
// file that is not there or whose date is no day, on standard error.
// Returns the number of files whose time could not be set.
int SetListedTimes(const ListDirectory& directory, const std::vector<ListedDate>& dates);
