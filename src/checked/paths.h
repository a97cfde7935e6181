// DOS path helpers and the questions the program asks the file system.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

// True when a directory search for the name or pattern finds an ordinary
// file; false on any error.
bool FileExists(const CountedString& name);
// Appends "\" unless the last character is one (cut at 255).
CountedString AddBackslash(const CountedString& path);
// The running program's full name cut after its last "\".
CountedString ProgramDirectory();
// 1 for A:, 2 for B:, ...; 0 without a drive (kept to 8 bits, no letter test).
uint8_t DriveNumber(const CountedString& path);
// Directory part (at most 67 characters, ending in "\" or ":" when not
// empty), name part (at most 8), extension part with its dot (at most 4).
CountedString DirectoryPart(const CountedString& path);
CountedString NamePart(const CountedString& path);
CountedString ExtensionPart(const CountedString& path);
// Deletes every ordinary file matching the pattern that opens for reading
// and writing; the others are left in place without a word.
void DeleteMatching(const CountedString& pattern);
