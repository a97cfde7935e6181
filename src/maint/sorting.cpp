#include "maint/sorting.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bbsdata/area_files.h"
#include "commit/area_commit.h"
#include "host/files/file_ops.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"
#include "util/dos_path_parts.h"

namespace {

constexpr size_t KeyOffset = 2;        // SortKey follows the 16-bit RecordNumber
constexpr size_t NameKeyBytes = FileRecord::NameFieldBytes;  // the Name field as stored
constexpr size_t NameCapacity = FileRecord::NameCapacity;

using SortEntry = std::array<uint8_t, SortEntrySize>;

uint8_t* Entry(const AreaContext& area, int32_t k) {
  return area.SortTable + SortEntrySize * static_cast<size_t>(k - 1);
}

// Names compare as counted strings: unsigned bytes over the shorter length,
// then the shorter one first. A length byte beyond the field counts as full.
int CompareNames(const uint8_t* a, const uint8_t* b) {
  size_t lengthA = std::min<size_t>(a[0], NameCapacity);
  size_t lengthB = std::min<size_t>(b[0], NameCapacity);
  int c = std::memcmp(a + 1, b + 1, std::min(lengthA, lengthB));
  if (c != 0) return c;
  return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

int CompareKeys(uint8_t field, const uint8_t* a, const uint8_t* b) {
  if (field == 0) return CompareNames(a + KeyOffset, b + KeyOffset);
  int32_t x = GetI32(a, KeyOffset);
  int32_t y = GetI32(b, KeyOffset);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// True when entry a belongs before entry b in the chosen order.
bool Before(const RunOptions& options, const uint8_t* a, const uint8_t* b) {
  int c = CompareKeys(options.SortField, a, b);
  return options.SortDescending ? c > 0 : c < 0;
}

// Entry numbers are kept in 32 bits here: j can step below lo (to 0 when lo
// is 1) and i past hi without wrapping.
void SortRange(AreaContext& area, int32_t lo, int32_t hi) {
  while (lo < hi) {
    SortEntry pivot;
    std::memcpy(pivot.data(), Entry(area, (lo + hi) / 2), SortEntrySize);
    int32_t i = lo;
    int32_t j = hi;
    do {
      while (Before(area.Run.Options, Entry(area, i), pivot.data())) ++i;
      while (Before(area.Run.Options, pivot.data(), Entry(area, j))) --j;
      if (i <= j) {
        SwapEntries(area, static_cast<uint16_t>(i), static_cast<uint16_t>(j));
        ++i;
        --j;
      }
    } while (i <= j);
    // The two parts are disjoint, so the order in which they are sorted does
    // not change the result; recursing into the smaller keeps the depth to
    // about log2 of the count.
    if (j - lo < hi - i) {
      if (lo < j) SortRange(area, lo, j);
      lo = i;
    } else {
      if (i < hi) SortRange(area, i, hi);
      hi = j;
    }
  }
}

}  // namespace

int64_t AreaFreeSpace(const AreaFiles& files) {
  return DiskFree(DriveNumber(files.CurrentArea.ListingPath()));
}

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
}

void FillSortEntry(AreaContext& area, uint16_t k, uint16_t recordNumber, const FileRecord& record) {
  uint8_t* entry = Entry(area, k);
  std::memset(entry, 0, SortEntrySize);
  SetU16(entry, 0, recordNumber);
  switch (area.Run.Options.SortField) {
    case 0:
      std::memcpy(entry + KeyOffset, record.NameField(), NameKeyBytes);
      break;
    case 1:
      SetI32(entry, KeyOffset, record.FileSize());
      break;
    case 2:
      SetU32(entry, KeyOffset, record.FileDate());
      break;
    default:
      SetI32(entry, KeyOffset, static_cast<int32_t>(record.Downloads()));
      break;
  }
}

void QuickSort(AreaContext& area, uint16_t lo, uint16_t hi) { SortRange(area, lo, hi); }

void SwapEntries(AreaContext& area, uint16_t a, uint16_t b) {
  SortEntry temporary;
  std::memcpy(temporary.data(), Entry(area, a), SortEntrySize);
  std::memcpy(Entry(area, a), Entry(area, b), SortEntrySize);
  std::memcpy(Entry(area, b), temporary.data(), SortEntrySize);
}

void RewriteListing(AreaContext& area) {
  std::vector<uint16_t> order(area.SortCount);
  for (int32_t k = 0; k < area.SortCount; ++k) order[static_cast<size_t>(k)] = GetU16(Entry(area, k + 1), 0);
  for (int32_t k = 0; k < area.SortCount; ++k) {
    if (order[static_cast<size_t>(k)] != k) ++area.Outcome.Moved;
  }
  SetStagedOrder(area.Commit, std::move(order));
}
