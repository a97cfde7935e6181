// The import of FILES.BBS lists: every FILES.BB? in the current area's
// file directory adds the files it names to the area's listing, with their
// descriptions and extended descriptions, and their names to FILES.IDX.
#pragma once

#include "state/area_context.h"
#include "util/counted_string.h"

// Imports the FILES.BB? lists of the current area into its listing; counts
// the entries imported and those passed over, by why, in area.Outcome.
void ImportAreaLists(AreaContext& area);
// Imports one list of the area's file directory (its name without the
// directory), then deletes it unless /IK.
void ImportListFile(AreaContext& area, const CountedString& listName);
// Appends the record of one accepted entry, its extended description and
// its index entry. True when the description came from the file's archive,
// so that the list's own continuation lines are still to be skipped.
bool ImportEntry(AreaContext& area, const CountedString& listingName, const CountedString& description);
// Reads the entry's continuation lines from the open list into new
// extended-description blocks, which file's ExtDescStart then points to;
// the line that ends them is held.
void ImportContinuationLines(AreaContext& area, FileRecord& file, const CountedString& listingName);

// The characters that start a continuation line of a list, in its first
// column: + | : >
bool IsContinuationMarker(uint8_t ch);

// The blanks after a marker are dropped, so a list carries an extended
// line's indentation as code page 437's non-breaking blanks; the import
// stores those at the start of the line as blanks.
constexpr uint8_t IndentBlank = 0xFF;

// The listing form of a list's file name: the name part cut or blank-filled
// to 8 characters, then the extension with its dot (at most 4).
CountedString ListingNameOf(const CountedString& word);
