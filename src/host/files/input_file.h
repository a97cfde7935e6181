// Files the program only reads, from start to end, in blocks of bytes: the
// text files it imports (FILES.BBS lists, FILE_ID.DIZ). Opened for reading
// only, so a read-only file reads as any other.
#pragma once

#include <cstddef>

#include "util/counted_string.h"

struct InputFile {
  int Fd = -1;
  CountedString DosName;  // the name as the program gave it, for reports
};

// Opens an existing file for reading: 0, or a DOS error number (2 missing,
// 3 no such directory, 5 a directory or refused).
int OpenInputFile(InputFile& file, const CountedString& dosName);
// Reads up to count bytes at the file's position and sets got to how
// many; 0 only at the end of the file. Returns 0 or the DOS error.
int TryReadInputBytes(InputFile& file, char* buffer, size_t count, size_t& got);
// Closes the file if it is open: 0 or the DOS error.
int TryCloseInputFile(InputFile& file);
