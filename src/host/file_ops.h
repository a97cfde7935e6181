// Whole-file operations on DOS names. Each returns 0 or a DOS error number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/counted_string.h"

// Renames a file; never replaces one: when the new name exists in any
// letter case the rename fails with 5 and both files stay as they were.
int RenameDosFile(const CountedString& from, const CountedString& to);
// Deletes a file; a read-only one fails with 5.
int DeleteDosFile(const CountedString& name);
int MakeDosDirectory(const CountedString& name);
int RemoveDosDirectory(const CountedString& name);

// Free bytes for the program on a drive (1 = A, 2 = B, ...; 0 the current
// directory's), capped at 2147483647; -1 for a drive that does not exist.
int64_t DiskFree(uint8_t driveNumber);

// The ordinary files (regular, name not starting with a dot) that match a
// DOS 8.3 wildcard pattern, in byte order of their host names. Returns 0
// with at least one name, else 18 (none), 3 (no such directory) or 15.
int FindFiles(const CountedString& pattern, std::vector<CountedString>& names);

// The DOS 8.3 wildcard rules on one name, ASCII case-insensitively: name
// part and extension part split at the first dot, '?' matches one character
// or the end of its part, '*' the rest of its part. Pure.
bool WildcardMatch(std::string_view pattern, std::string_view name);
