// What an archiver leaves in the extraction directory. Archives come from
// uploaders, so nothing there is trusted: a link is never followed, and
// only a regular file counts as extracted. The directory is made and
// removed for every archive, so it is read directly each time instead of
// through the directory cache, whose change notices would cost more than
// the read when the directory goes.
#pragma once

#include "host/input_file.h"
#include "util/counted_string.h"

// True when the directory holds the member, found as DOS finds names (the
// exact name, else the first in another letter case), as a regular file
// that is not a link (nor a directory, device or other special file).
bool ExtractedFileThere(const CountedString& directory, const CountedString& member);

// Opens that member for reading: 0, or 2 when it is not there as such a
// file. The open itself refuses a link, so nothing put in its place
// between the look and the open is followed.
int OpenExtractedFile(InputFile& file, const CountedString& directory, const CountedString& member);

// Empties a directory as far as DOS would: every link is removed as a link
// (what it points to is left alone), and every ordinary file that is not
// read-only is deleted. Subdirectories, hidden files, read-only files and
// special files stay, so that removing the directory afterwards fails.
// Nothing below the directory is entered. Returns 0, or the DOS error of
// the first deletion that fails with that file's DOS name in failedName
// (the rest are then left); a missing directory holds nothing.
int DeleteExtractedFiles(const CountedString& directory, CountedString& failedName);
