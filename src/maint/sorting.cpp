#include "maint/sorting.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "bbsdata/area_files.h"
#include "commit/area_commit.h"
#include "host/files/file_ops.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"
#include "util/dos_path_parts.h"

namespace {

constexpr size_t NameCapacity = FileRecord::NameCapacity;

// Names compare as counted strings: unsigned bytes over the shorter length,
// then the shorter one first. A length byte beyond the field counts as full.
int CompareNames(const uint8_t* a, const uint8_t* b) {
  size_t lengthA = std::min<size_t>(a[0], NameCapacity);
  size_t lengthB = std::min<size_t>(b[0], NameCapacity);
  int c = std::memcmp(a + 1, b + 1, std::min(lengthA, lengthB));
  if (c != 0) return c;
  return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

int CompareKeys(uint8_t field, const SortEntry& a, const SortEntry& b) {
  if (field == 0) return CompareNames(a.Name.data(), b.Name.data());
  return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
}

// True when entry a belongs before entry b in the chosen order.
bool Before(const RunOptions& options, const SortEntry& a, const SortEntry& b) {
  int c = CompareKeys(options.SortField, a, b);
  return options.SortDescending ? c > 0 : c < 0;
}

// Positions are signed: j can step below lo (to -1 when lo is 0) and i
// past hi.
void SortRange(const RunOptions& options, std::span<SortEntry> entries, int32_t lo, int32_t hi) {
  auto at = [&entries](int32_t k) -> SortEntry& { return entries[static_cast<size_t>(k)]; };
  while (lo < hi) {
    SortEntry pivot = at((lo + hi) / 2);
    int32_t i = lo;
    int32_t j = hi;
    do {
      while (Before(options, at(i), pivot)) ++i;
      while (Before(options, pivot, at(j))) --j;
      if (i <= j) {
        std::swap(at(i), at(j));
        ++i;
        --j;
      }
    } while (i <= j);
    // The two parts are disjoint, so the order in which they are sorted does
    // not change the result; recursing into the smaller keeps the depth to
    // about log2 of the count.
    if (j - lo < hi - i) {
      if (lo < j) SortRange(options, entries, lo, j);
      lo = i;
    } else {
      if (i < hi) SortRange(options, entries, i, hi);
      hi = j;
    }
  }
}

}  // namespace

int64_t AreaFreeSpace(const AreaFiles& files) { return DiskFree(DriveNumber(files.CurrentArea.ListingPath())); }

// The sort needs room for the staged listing, unless the pack has already
// made room for it.
void TestSortFeasibility(AreaContext& area, int64_t freeSpace) {
  int64_t count = RecordCount(area.Files.ListingFile);
  if (count <= 0 || count >= SortLimit || !area.Run.Options.SortFiles) return;
  int64_t need = Staging(area.Commit) ? 0 : StagedListingBytes(count);
  if (freeSpace < need) {
    area.Outcome.NoSpaceToSort = true;
    return;
  }
  area.SortThisArea = true;
  area.SortCount = static_cast<uint16_t>(count);
  area.SortTable.assign(area.SortCount, SortEntry{});
}

SortEntry MakeSortEntry(const RunOptions& options, uint16_t recordNumber, const FileRecord& record) {
  SortEntry entry;
  entry.RecordNumber = recordNumber;
  switch (options.SortField) {
    case 0:
      std::memcpy(entry.Name.data(), record.NameField(), entry.Name.size());
      break;
    case 1:
      entry.Number = record.FileSize();
      break;
    case 2:
      // Dates from 2038-01-19 03:14:08 on come out negative, and sort so.
      entry.Number = static_cast<int32_t>(record.FileDate());
      break;
    default:
      entry.Number = static_cast<int32_t>(record.Downloads());
      break;
  }
  return entry;
}

void SortEntries(const RunOptions& options, std::span<SortEntry> entries) {
  if (entries.empty()) return;
  SortRange(options, entries, 0, static_cast<int32_t>(entries.size()) - 1);
}

void RewriteListing(AreaContext& area) {
  std::vector<uint16_t> order(area.SortTable.size());
  for (size_t k = 0; k < order.size(); ++k) {
    order[k] = area.SortTable[k].RecordNumber;
    if (order[k] != k) ++area.Outcome.Moved;
  }
  SetStagedOrder(area.Commit, std::move(order));
}
