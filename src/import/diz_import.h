// Descriptions taken from the FILE_ID.DIZ or DESC.SDI inside an archive,
// extracted by the archiver that ARCHIVE.DAT gives for its extension.
#pragma once

#include <string>

#include "bbsdata/listing_records.h"
#include "runerror/text_file.h"
#include "state/area_context.h"
#include "util/counted_string.h"

// Takes a listed record's description from the FILE_ID.DIZ or DESC.SDI in
// its archive; true when one was read (ExtDescStart is then -1 or the new
// chain).
bool ReimportListedDiz(AreaContext& area, FileRecord& file);

// Takes the description of a newly imported entry's record (its
// blank-filled listing name, equal to the record's Name) from its archive;
// true when a description file was found and read.
bool ImportNewFileDiz(AreaContext& area, FileRecord& file, const CountedString& listingName);

// Takes the description files out of the current area's archive and reads
// the first one found into file; true when one was found, and then counted
// in area.Outcome. The configured command extracts them into
// the extraction directory, which is empty again afterwards; the built-in
// reader takes them into memory (import/archiver_choice.h says which).
// An archive type that cannot be read here, and an extension without an
// entry, are told once on standard error and counted for the report.
bool ExtractDescriptionFiles(AreaContext& area, FileRecord& file, const CountedString& listingName);

// Reads an extracted description file ("FILE_ID.DIZ" or "DESC.SDI"): its
// first line becomes file's Description, the others new blocks
// appended to the area's extended descriptions, with ExtDescStart on the
// first of them (-1 when there are none). At most its first 1,000 lines
// and 64 KB are read; a longer one gets a warning in area.Outcome.
void ReadDescriptionFile(AreaContext& area, FileRecord& file, const CountedString& member);
// The same rules for a description file already opened as text (member
// names it in the warning); the text is closed afterwards.
void ReadDescriptionText(AreaContext& area, FileRecord& file, const CountedString& member, TextFile& text);

// The host path of the directory the archivers extract to, ending in '/':
// $$ZELK$$.TMP in the run's private directory (host/run_cleanup.h), made
// at the first call and emptied between archives. A failure to make it
// ends the run.
const std::string& ExtractDirectory();
