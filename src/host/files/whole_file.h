// A new file that appears under its name only when it is whole: the bytes
// go to a temporary in the same directory, are made durable, and only then
// does the file get its name, by an exclusive create that never replaces
// a file (in any letter case). A run killed at any moment leaves either no
// file of that name or the whole file, never a part of one.
#pragma once

#include <string_view>

#include "util/counted_string.h"

// Creates the file dosName with these bytes. Returns 0, 5 when a file of
// that name exists in any letter case (it is left as it was), or the DOS
// error of the failure; on a failure nothing of the file is left.
int CreateWholeFile(const CountedString& dosName, std::string_view bytes);
