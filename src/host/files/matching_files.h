// Questions and changes on the files that a DOS name or pattern matches by
// a directory search.
#pragma once

#include "util/counted_string.h"

// True when a directory search for the name or pattern finds an ordinary
// file; false on any error.
bool FileExists(const CountedString& name);
// Deletes every ordinary file matching the pattern that opens for reading
// and writing; the others are left in place without a word. Returns 0, or
// the DOS error of the first file that opened and then failed to close or
// to be deleted (the files after it are left).
int DeleteMatching(const CountedString& pattern);
