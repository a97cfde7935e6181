// Whole-file operations on DOS names. Each returns 0 or a DOS error number.
#pragma once

#include <cstdint>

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
