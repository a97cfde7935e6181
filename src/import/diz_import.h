#pragma once

#include "util/counted_string.h"

// Takes CurrentFile's description from the FILE_ID.DIZ or DESC.SDI in its archive.
void ReimportListedDiz();

// Takes the description of a newly imported entry (its blank-filled listing
// name, equal to CurrentFile's Name) from its archive; true when a
// description file was found and read.
bool ImportNewFileDiz(const CountedString& listingName);
