/*
 * Works out the exact bytes that a maintenance run should leave in an area's listing and
 * extended-description file. ExpectedAfterRun treats the records in their old order, each together
 * with the chain of blocks it points to, and sorts the finished records last, so packed blocks
 * follow the order from before the sort. Fields are read and written at byte offsets inside
 * strings, which carries bytes outside the treated fields along unchanged. The text steps call the
 * program's own formatting, upper-casing and colour-stripping functions, so what is modelled is
 * where and in which order they apply, not their results.
 */
#include "maint/maint_model.h"

#include <algorithm>
#include <set>

#include "maint/formatter.h"
#include "util/counted_string.h"
#include "util/text.h"

namespace model {

// Reads the low byte first, whatever the byte order of the host. The cast to uint8_t keeps a byte
// such as FE from being sign-extended over the others: FE FF FF FF gives -2. The caller must make
// sure that four bytes exist from at.
int32_t GetInt32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
  return static_cast<int32_t>(v);
}

void PutInt32(std::string& bytes, size_t at, int32_t value) {
  // Shifting the unsigned copy gives the same bytes for negative values: -1 is written as four FF
  // bytes.
  uint32_t v = static_cast<uint32_t>(value);
  for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

uint16_t GetUint16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void PutUint16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// Gives the command-line words for a set of options; sorting by field 0, descending, becomes
// "/S:0,-". The sort field appears only when Sort is set.
std::vector<std::string> OptionWords(const MaintOptions& o) {
  std::vector<std::string> words;
  if (o.Sort) words.push_back("/S:" + std::to_string(o.SortField) + (o.Descending ? ",-" : ",+"));
  if (o.Pack) words.push_back("/E");
  if (o.Format) words.push_back("/F");
  if (o.Strip) words.push_back("/CR");
  if (o.Caps) words.push_back("/DU");
  if (o.Offline) words.push_back("/CO");
  return words;
}

std::string OptionText(const MaintOptions& o) {
  std::string text;
  for (const std::string& w : OptionWords(o)) text += (text.empty() ? "" : " ") + w;
  return text;
}

namespace {

// A counted text field read no further than its own capacity.
std::string ReadCounted(const std::string& bytes, size_t at, size_t capacity) {
  // The cast makes a length byte of C8 count as 200 rather than -56; the capacity then cuts it, so
  // a damaged length cannot pull in the next field.
  size_t length = std::min<size_t>(static_cast<uint8_t>(bytes[at]), capacity);
  return bytes.substr(at + 1, length);
}

// A rewritten text: its new length and characters; the character bytes
// past the new length stay as they were.
void StoreCounted(std::string& bytes, size_t at, const std::string& text) {
  // The copy checks no bounds, so the text must already fit the field. Callers cut it with Cut45
  // or have it from ReadCounted.
  bytes[at] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string Cut45(const CountedString& text) { return text.Str().substr(0, TextCapacity); }

// Capitals come after formatting and so override its casing. Colour codes go last here, whereas
// TreatLines strips them before formatting; swapping either order can change the bytes.
void TreatDescription(std::string& record, const MaintOptions& o) {
  if (!o.Format && !o.Caps && !o.Strip) return;
  // Each step stores its result before the next reads it, so the bytes past
  // the final length are those the step before left there.
  std::string text = ReadCounted(record, DescriptionAt, TextCapacity);
  // Stored even before a step has run, because this puts a length byte above the capacity right.
  // The early return above leaves such a byte alone when no text option is set.
  StoreCounted(record, DescriptionAt, text);
  if (o.Format) StoreCounted(record, DescriptionAt, text = Cut45(FormatDescription(CountedString(text))));
  if (o.Caps) StoreCounted(record, DescriptionAt, text = Cut45(UpperCase(CountedString(text))));
  if (o.Strip) StoreCounted(record, DescriptionAt, text = Cut45(StripColourCodes(CountedString(text))));
}

// Lines 1 to 5 up to the first empty one: colour codes stripped first,
// then formatted.
void TreatLines(std::string& blocks, size_t blockAt, const MaintOptions& o) {
  // Caps is not tested because it affects the description alone, never these lines.
  if (!o.Format && !o.Strip) return;
  for (size_t k = 0; k < LinesPerBlock; ++k) {
    size_t at = blockAt + FirstLineAt + LineStride * k;
    std::string text = ReadCounted(blocks, at, TextCapacity);
    // Emptiness is judged on the line as read, so one that stripping has just emptied does not
    // stop the lines after it from being treated.
    if (text.empty()) return;
    StoreCounted(blocks, at, text);
    if (o.Strip) StoreCounted(blocks, at, text = Cut45(StripColourCodes(CountedString(text))));
    if (o.Format) StoreCounted(blocks, at, text = Cut45(FormatDescription(CountedString(text))));
  }
}

// Blocks are numbered from 0, so a number equal to the count is already outside, and with no
// blocks nothing is valid. Comparing as signed 64-bit values keeps a negative number from turning
// into a huge unsigned one.
bool ValidBlock(int32_t p, size_t blockCount) {
  return p >= 0 && static_cast<int64_t>(p) < static_cast<int64_t>(blockCount);
}

// The blocks of the chain from a valid start: NextBlock followed while it
// is valid and names a block not yet met in this walk.
std::vector<int32_t> ChainFrom(const std::string& blocks, int32_t start, size_t blockCount) {
  std::vector<int32_t> chain;
  std::set<int32_t> seen;
  int32_t p = start;
  for (;;) {
    chain.push_back(p);
    seen.insert(p);
    int32_t q = GetInt32(blocks, static_cast<size_t>(p) * BlockSize + NextBlockAt);
    // The set of met blocks ends a chain that loops: 2, 5 and back to 2 yields 2, 5. Start must be
    // valid, since its block is read without a test.
    if (!ValidBlock(q, blockCount) || seen.count(q)) return chain;
    p = q;
  }
}

// Unsigned bytes over the shorter length, then the shorter first.
int CompareNames(const std::string& a, const std::string& b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t k = 0; k < common; ++k) {
    uint8_t x = static_cast<uint8_t>(a[k]), y = static_cast<uint8_t>(b[k]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With the common part equal, a name that is the beginning of another comes first: "AB" before
  // "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The comparison reads either Name or Number, so the other may stay at its default. RecordNumber
// is the index from 0 before sorting.
struct Entry {
  int RecordNumber = 0;
  std::string Name;
  int32_t Number = 0;
};

// The partitioning sort of the listing, step by step: the pivot is a copy
// of the middle entry, equal keys stop both scans and are swapped.
struct Sorter {
  std::vector<Entry>& Table;  // entries 1..n at positions 1..n
  bool ByName;
  bool Descending;

  // key(a) < key(b) in the scan's direction.
  bool Before(const Entry& a, const Entry& b) const {
    // Numbers are compared rather than subtracted, as a difference of two int32_t values can
    // overflow.
    int c = ByName ? CompareNames(a.Name, b.Name) : (a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0);
    return Descending ? c > 0 : c < 0;
  }

  // The order of equal keys depends on these exact swaps, so a library sort could not stand in.
  // Two records with the same key trade places: both scans stop at once, positions 1 and 2 are
  // swapped, and i = 2, j = 1 ends the loop.
  void Sort(int lo, int hi) {
    int i = lo, j = hi;
    // A reference would not do, because a swap can move another entry into the middle position
    // during the scans.
    Entry pivot = Table[static_cast<size_t>((lo + hi) / 2)];
    do {
      while (Before(Table[static_cast<size_t>(i)], pivot)) ++i;
      while (Before(pivot, Table[static_cast<size_t>(j)])) --j;
      // When both scans meet on one entry the swap changes nothing, but the steps after it are
      // needed to end the loop.
      if (i <= j) {
        std::swap(Table[static_cast<size_t>(i)], Table[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) Sort(lo, j);
    if (i < hi) Sort(i, hi);
  }
};

std::vector<int> SortedOrder(std::vector<Entry> entries, bool byName, bool descending) {
  // Entry 0 is a filler that makes positions start at 1; it is left out when the order is
  // collected.
  std::vector<Entry> table(1);
  table.insert(table.end(), entries.begin(), entries.end());
  // An empty table must not reach Sort, whose scans would read past the filler.
  if (entries.size() > 0) {
    Sorter sorter{table, byName, descending};
    sorter.Sort(1, static_cast<int>(entries.size()));
  }
  std::vector<int> order;
  for (size_t k = 1; k < table.size(); ++k) order.push_back(table[k].RecordNumber);
  return order;
}

// A longer listing keeps its order, though its records are still treated.
constexpr size_t MaxSortedRecords = 3999;

Entry EntryOf(const std::string& record, int recordNumber, int field) {
  Entry e;
  e.RecordNumber = recordNumber;
  switch (field) {
    case 0:
      e.Name = ReadCounted(record, NameAt, NameCapacity);
      break;
    case 1:
      e.Number = GetInt32(record, SizeAt);
      break;
    case 2:
      e.Number = GetInt32(record, FileDateAt);
      break;
    // Downloads are read unsigned, so 40000 sorts above 100 instead of turning negative.
    default:
      e.Number = GetUint16(record, DownloadsAt);
      break;
  }
  return e;
}

}  // namespace

std::vector<int> SortedNameOrder(const std::vector<std::string>& names, bool descending) {
  std::vector<Entry> entries;
  for (size_t k = 0; k < names.size(); ++k) entries.push_back({static_cast<int>(k), names[k], 0});
  return SortedOrder(entries, true, descending);
}

std::vector<int> SortedNumberOrder(const std::vector<int32_t>& numbers, bool descending) {
  std::vector<Entry> entries;
  for (size_t k = 0; k < numbers.size(); ++k) entries.push_back({static_cast<int>(k), "", numbers[k]});
  return SortedOrder(entries, false, descending);
}

AreaBytes ExpectedAfterRun(const AreaBytes& before, const MaintOptions& options) {
  const size_t n = before.Listing.size() / RecordSize;
  const size_t blockCount = before.ExtDesc.size() / BlockSize;
  const std::string listingTail = before.Listing.substr(n * RecordSize);
  // A torn block at the end may be an upload being written: such an area is
  // not packed.
  const bool pack = options.Pack && before.ExtDesc.size() % BlockSize == 0;
  // The walk still runs with /E on such an area: its start pointers that
  // lead nowhere are repaired all the same.
  const bool walk = options.Pack || options.Strip || options.Format;

  std::string blocks = before.ExtDesc;  // treated in place
  std::string packed;
  std::vector<std::string> records;
  for (size_t i = 0; i < n; ++i) {
    std::string record = before.Listing.substr(i * RecordSize, RecordSize);
    if (options.Offline) record[FlagsAt] = static_cast<char>(record[FlagsAt] | OfflineBit);
    TreatDescription(record, options);
    if (walk) {
      int32_t start = GetInt32(record, ExtStartAt);
      if (!ValidBlock(start, blockCount)) {
        // Any start outside the blocks becomes -1, such as 7 in a file of five. A run that only
        // sorts, or sets flags or capitals, does not come here and keeps the old value.
        PutInt32(record, ExtStartAt, -1);
      } else {
        // A block shared by two records is in both chains. It is treated once for each, and
        // packing gives each record its own copy.
        std::vector<int32_t> chain = ChainFrom(blocks, start, blockCount);
        // The count of blocks packed so far is the number the next one gets, so this must be set
        // before the loop appends.
        if (pack) PutInt32(record, ExtStartAt, static_cast<int32_t>(packed.size() / BlockSize));
        for (size_t k = 0; k < chain.size(); ++k) {
          size_t at = static_cast<size_t>(chain[k]) * BlockSize;
          TreatLines(blocks, at, options);
          if (!pack) continue;
          std::string copy = blocks.substr(at, BlockSize);
          int32_t own = static_cast<int32_t>(packed.size() / BlockSize);
          // Copies of a chain lie next to each other. With nothing packed yet, the chain 4, 1, 6
          // becomes blocks 0, 1, 2 with links 1, 2 and -1.
          PutInt32(copy, NextBlockAt, k + 1 < chain.size() ? own + 1 : -1);
          packed += copy;
        }
      }
    }
    records.push_back(record);
  }

  std::vector<int> order;
  for (size_t i = 0; i < n; ++i) order.push_back(static_cast<int>(i));
  if (options.Sort && n > 0 && n <= MaxSortedRecords) {
    std::vector<Entry> entries;
    for (size_t i = 0; i < n; ++i) entries.push_back(EntryOf(records[i], static_cast<int>(i), options.SortField));
    order = SortedOrder(entries, options.SortField == 0, options.Descending);
  }

  AreaBytes after;
  for (int r : order) after.Listing += records[static_cast<size_t>(r)];
  after.Listing += listingTail;
  // Packing drops blocks that no record's chain reaches. Otherwise the treated blocks return at
  // their old numbers, with any torn end still attached.
  after.ExtDesc = pack ? packed : blocks;
  return after;
}

// Block numbers do not enter the text, so it can be compared across packing. Empty lines still add
// their line break, and lines after an empty one are shown too.
std::string ShownText(const std::string& record, const std::string& blocks) {
  std::string text = ReadCounted(record, DescriptionAt, TextCapacity);
  const size_t blockCount = blocks.size() / BlockSize;
  int32_t start = GetInt32(record, ExtStartAt);
  if (!ValidBlock(start, blockCount)) return text;
  for (int32_t p : ChainFrom(blocks, start, blockCount)) {
    for (size_t k = 0; k < LinesPerBlock; ++k) {
      text +=
          "\n" + ReadCounted(blocks, static_cast<size_t>(p) * BlockSize + FirstLineAt + LineStride * k, TextCapacity);
    }
  }
  return text;
}

std::string ListingFieldAt(size_t at) {
  struct Field {
    size_t From;
    const char* Name;
  };
  static const Field fields[] = {{0, "Name"},           {13, "Description"}, {59, "ExtDescStart"},
                                 {63, "Size"},          {67, "UploadDate"},  {71, "FileDate"},
                                 {75, "(reserved 75)"}, {79, "Flags"},       {80, "Points"},
                                 {82, "Downloads"},     {84, "Uploader"},    {121, "(reserved 121)"}};
  const char* name = fields[0].Name;
  // The last field starting at or before the offset wins, so the table must stay in ascending
  // order: 60 passes 59 but not 63 and gives ExtDescStart. The offset counts from the start of one
  // record.
  for (const Field& f : fields) {
    if (at >= f.From) name = f.Name;
  }
  return name;
}

std::string BlockFieldAt(size_t at) {
  if (at < FirstLineAt) return "OwnerName";
  // Lines are numbered from 1, and a line's length byte belongs to it: FirstLineAt + LineStride
  // already gives Lines[2].
  if (at < NextBlockAt) return "Lines[" + std::to_string((at - FirstLineAt) / LineStride + 1) + "]";
  if (at < NextBlockAt + 4) return "NextBlock";
  return "(reserved 247)";
}

}  // namespace model
