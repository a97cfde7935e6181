// Imported records wait in a batch until the blocks they point to are on
// disk: a batch is committed by flushing the extended descriptions, then
// appending its records and flushing the listing, then appending their
// index entries. So whatever order the system writes files back in, a
// record on disk never points to blocks that are not, and an index entry
// never names a record that is not (a name indexed without its record would
// be taken for a duplicate by the next import and lost). Two flushes a
// batch, rather than two an entry.
#pragma once

#include <vector>

#include "bbsdata/area_files.h"
#include "bbsdata/file_index.h"
#include "bbsdata/listing_records.h"

// Adds the record of an entry whose blocks are written; a full batch is
// committed to the area's files. The batch is the area's
// (AreaContext::ImportBatch).
void HoldImportedRecord(FileIndex& index, AreaFiles& files, std::vector<FileRecord>& batch, const FileRecord& file);

// Commits what the batch holds (nothing when it is empty).
void CommitImportBatch(FileIndex& index, AreaFiles& files, std::vector<FileRecord>& batch);
