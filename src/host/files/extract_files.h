// What an archiver leaves in the extraction directory. Archives come from
// uploaders, so nothing there is trusted: a link is never followed, and
// only a regular file counts as extracted. The directory is private to the
// run (host/run_cleanup.h) and given by its host path; it is read directly
// each time instead of through the directory cache.
#pragma once

#include <string>

#include "host/files/input_file.h"
#include "util/counted_string.h"

// True when the directory holds the member, found as DOS finds names (the
// exact name, else the first in another letter case), as a regular file
// that is not a link (nor a directory, device or other special file).
bool ExtractedFileThere(const std::string& hostDirectory, const CountedString& member);

// Opens that member for reading: 0, or 2 when it is not there as such a
// file. The open itself refuses a link, so nothing put in its place
// between the look and the open is followed.
int OpenExtractedFile(InputFile& file, const std::string& hostDirectory, const CountedString& member);

// Empties the directory, which is the run's own: every entry goes, links
// as links (what they point to is left alone), read-only and hidden files,
// special files and subdirectories with all they hold (nothing is followed
// out of it). Returns 0, or the DOS error of a removal that fails, with the
// DOS name of the directory in failedName. A missing directory holds
// nothing.
int DeleteExtractedFiles(const std::string& hostDirectory, CountedString& failedName);
