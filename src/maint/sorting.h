// Sorting the listing: a table of one entry per record filled during the
// pass, sorted in memory, then the listing rewritten through the staged
// listing of the area's commit.
#pragma once

#include <cstdint>
#include <span>

#include "bbsdata/listing_records.h"
#include "state/area_context.h"

constexpr int SortLimit = 4000;  // listings of this many records are not sorted

// Free bytes on the drive of the area's listing; -1 for a drive that is not there.
int64_t AreaFreeSpace(const AreaFiles& files);

// Sets area.SortThisArea when /S is on, the listing is short enough to sort and
// freeSpace (bytes free on the listing's drive) holds the staged listing;
// without the room it notes that there was no space. A sorted area's table
// gets one blank entry for each record counted.
void TestSortFeasibility(AreaContext& area, int64_t freeSpace);
// The entry of record recordNumber: its key for the sort field the options choose.
SortEntry MakeSortEntry(const RunOptions& options, uint16_t recordNumber, const FileRecord& record);
// Puts the entries in the order the options ask for. The partitioning
// decides the order of equal keys, so it stays as it is: listings come out
// the same from one run to the next.
void SortEntries(const RunOptions& options, std::span<SortEntry> entries);
// Gives the staged new listing the table's order; the commit writes it.
void RewriteListing(AreaContext& area);
