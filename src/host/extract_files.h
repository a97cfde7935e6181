// What an archiver leaves in the extraction directory. Archives come from
// uploaders, so nothing there is trusted: a link is never followed, and
// only a regular file counts as extracted. The directory is private to the
// run (host/run_cleanup.h) and given by its host path; it is read directly
// each time instead of through the directory cache.
#pragma once

#include <string>

#include "host/input_file.h"
#include "util/counted_string.h"

// True when the directory holds the member, found as DOS finds names (the
// exact name, else the first in another letter case), as a regular file
// that is not a link (nor a directory, device or other special file).
bool ExtractedFileThere(const std::string& hostDirectory, const CountedString& member);

// Opens that member for reading: 0, or 2 when it is not there as such a
// file. The open itself refuses a link, so nothing put in its place
// between the look and the open is followed.
int OpenExtractedFile(InputFile& file, const std::string& hostDirectory, const CountedString& member);

// Empties a directory as far as DOS would: every link is removed as a link
// (what it points to is left alone), and every ordinary file that is not
// read-only is deleted. Subdirectories, hidden files, read-only files and
// special files stay; nothing below the directory is entered. Returns 0;
// the DOS error of the first deletion that fails, with that file's DOS
// name in failedName (the rest are then left); or 5, with the directory's
// DOS name, when something stays, as a DOS directory that still holds
// files cannot be removed. A missing directory holds nothing.
int DeleteExtractedFiles(const std::string& hostDirectory, CountedString& failedName);
