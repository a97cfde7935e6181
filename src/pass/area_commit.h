// How a pass that renumbers or reorders an area replaces its files. The new
// listing is staged in <name>.$B and the packed blocks in <name>.$BE; only
// when both are complete and marked so are they copied back over the live
// <name>.FB and <name>.FBE, which are written in place and never replaced
// (the BBS holds them open). At every moment the area's files and these
// temporaries together hold one whole state, the old one or the new one,
// and the next run finishes or drops what an interrupted run left.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/listing_records.h"
#include "state/area_context.h"

// The bytes a staged listing of this many records takes on disk.
int64_t StagedListingBytes(int64_t records);

// Before anything else is done to an area: a complete commit that an earlier
// run left is finished, an incomplete one is dropped. A file with one of the
// temporaries' names that this program did not write ends the run with
// error 5 naming that file, when the pass may need the name (stagedName for
// the listing temporary, packName for the pack file); otherwise it is left
// alone. The area's files must be open.
void RecoverAreaTemporaries(bool stagedName, bool packName);

// Each pass starts with nothing staged: forgets what an earlier pass left
// (closing its file, changing nothing on disk).
void ClearStaging();

// Starts the staged listing (creating <name>.$B); withPack tells that the
// pack file belongs to the same commit. A second call only adds nothing.
void BeginStaging(bool withPack);
bool Staging();
// Keeps the staged records in memory until the sort order is known.
void HoldStagedRecords();
// The next record of the new listing, in pass order.
void StageRecord(const FileRecord& record);
// Remembers how far the .FBE reached before the pass's last count of the
// listing: blocks beyond it were appended by another program after every
// walk and are kept where they are.
void NoteWalkedBlocks();
// The new order of the first staged records, by their pass numbers; the
// records after them keep their pass order.
void SetStagedOrder(std::vector<uint16_t> order);

// Completes the staged files, marks them complete, copies them back, and
// deletes them; closes the listing (and the .FBE when packing). Without a
// staged listing it only closes the listing. Counts the blocks the pack
// left out, and what the pack's walk of late uploads changed, in the
// area's outcome.
void CommitArea(AreaContext& area);
