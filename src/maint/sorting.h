// Sorting the listing: a table of 15-byte entries filled during the pass,
// sorted in memory, then the listing rewritten through the staged listing
// of the area's commit.
#pragma once

#include <cstdint>

#include "bbsdata/listing_records.h"
#include "state/area_context.h"

constexpr int SortTableBytes = 60000;
constexpr int SortEntrySize = 15;
constexpr int SortLimit = 4000;  // listings of this many records are not sorted

// Free bytes on the drive of the area's listing; -1 for a drive that is not there.
int64_t AreaFreeSpace(const AreaFiles& files);

// Sets area.SortThisArea when /S is on, the listing is short enough to sort and
// freeSpace (bytes free on the listing's drive) holds the staged listing;
// without the room it notes that there was no space.
void TestSortFeasibility(AreaContext& area, int64_t freeSpace);
// Entry k (from 1) of area.SortTable gets RecordNumber recordNumber and the
// key of the record for the chosen sort field.
void FillSortEntry(AreaContext& area, uint16_t k, uint16_t recordNumber, const FileRecord& record);
void QuickSort(AreaContext& area, uint16_t lo, uint16_t hi);
void SwapEntries(AreaContext& area, uint16_t a, uint16_t b);
// Gives the staged new listing the table's order; the commit writes it.
void RewriteListing(AreaContext& area);
