// Whether a file offered by a FILES.BBS list is already offered on the BBS.
#pragma once

#include <cstdint>

#include "host/files/record_file.h"
#include "state/area_context.h"
#include "util/counted_string.h"

// True when FILES.IDX holds the name (blank-filled listing form) in any
// letter case and with any blanks, or when the current area's own listing
// does, the records this pass appended included (a run stopped between writing an entry's record and its index
// entry left it so; the missing index entry is then added). A duplicate
// is reported on the activity line; otherwise the line is cleared.
bool IsDuplicate(FileIndex& index, const AreaNames& names, uint16_t areaNumber, const CountedString& listingName);

// Reads the names of the area's listing (open) once before its lists
// are imported, and forgets them afterwards.
void NoteListedNames(AreaNames& names, RecordFile& listing);
void ForgetListedNames(AreaNames& names);
// Adds the name of a record just appended to the listing, so that the
// check sees the records of this pass as well as those read before it.
void NoteImportedName(AreaNames& names, const CountedString& listingName);
