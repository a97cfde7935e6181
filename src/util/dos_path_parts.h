// The parts of a DOS path as text: the drive, the directory, the name and
// the extension, and the backslash that ends a directory. Pure.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

// Appends "\" unless the last character is one (cut at 255).
CountedString AddBackslash(const CountedString& path);
// 1 for A:, 2 for B:, ...; 0 without a drive (kept to 8 bits, no letter test).
uint8_t DriveNumber(const CountedString& path);
// Directory part (at most 67 characters, ending in "\" or ":" when not
// empty), name part (at most 8), extension part with its dot (at most 4).
CountedString DirectoryPart(const CountedString& path);
CountedString NamePart(const CountedString& path);
CountedString ExtensionPart(const CountedString& path);
// True when the path's directory is longer than DirectoryPart keeps, so
// that the cut part would name another directory.
bool DirectoryPartCut(const CountedString& path);
