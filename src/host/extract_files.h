// What an archiver leaves in the extraction directory. Archives come from
// uploaders, so nothing there is trusted: a link is never followed, and
// only a regular file counts as extracted.
#pragma once

#include "util/counted_string.h"

// True for a regular file that is not a link (nor a directory, device or
// other special file), found as DOS finds names, in any letter case.
bool IsPlainFile(const CountedString& name);

// Empties a directory as far as DOS would: every link is removed as a link
// (what it points to is left alone), and every ordinary file that is not
// read-only is deleted. Subdirectories, hidden files, read-only files and
// special files stay, so that removing the directory afterwards fails.
// Nothing below the directory is entered. A deletion that fails ends the
// run through the run-time error path; a missing directory holds nothing.
void DeleteExtractedFiles(const CountedString& directory);
