/*
 * Builds the bytes of a random listing and its extended descriptions from one seeded engine.
 * GenerateArea draws the record count and the value pools, PlaceBlocks deals block numbers out to
 * chains, the blocks are filled and linked, and the records come last because their start pointers
 * need the layout. The helpers share one Random, so adding, dropping or reordering a draw changes
 * what follows for a seed. The standard leaves the distributions' algorithms to the library, so a
 * seed may give other bytes under another standard library.
 */
#include "maint/area_generator.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <vector>

namespace model {

namespace {

// GenerateArea initialises this as an aggregate, so the order of the two fields matters.
struct Random {
  std::mt19937_64 Engine;
  bool Overlong = true;

  // Both bounds are included, and low must not exceed high.
  int64_t Uniform(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(Engine); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(Engine); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    // The list must not be empty, or the upper bound would be -1. The reference points into the
    // caller's list.
    return from[static_cast<size_t>(Uniform(0, static_cast<int64_t>(from.size()) - 1))];
  }
  char Byte() { return static_cast<char>(Uniform(0, 255)); }
};

// Words as uploaders type them: lower and mixed case, colour codes, the
// technical words the formatter keeps, doubled blanks.
const std::vector<std::string> Words = {"hello",   "world",  "ZIP",   "the",    "bbs",   "door",  "v1.0",     "game",
                                        "UTILITY", "|15",    "|01",   "|07new", "dos",   "Share", "o'neil's", "exe",
                                        "TXT",     "|15Hot", "files", "for",    "win95", "a",     "",         "GIF",
                                        "vga",     "2.1",    "MODEM", "of",     "|1",    "|99x"};

std::string RandomText(Random& r, size_t capacity) {
  std::string text;
  if (r.Chance(0.08)) return text;
  // The target may pass the capacity by up to 10, so that some texts are cut at the field's end,
  // even inside a word or colour code.
  size_t target = static_cast<size_t>(r.Uniform(1, static_cast<int64_t>(capacity) + 10));
  if (r.Chance(0.2)) text = " ";
  // Each round adds at least one blank, so the loop ends even when the empty word is picked.
  while (text.size() < target) {
    text += r.Pick(Words);
    text += r.Chance(0.1) ? "  " : " ";
  }
  if (r.Chance(0.7) && !text.empty() && text.back() == ' ') text.pop_back();
  return text.substr(0, capacity);
}

// A counted field: the text, a length byte (now and then beyond the field's
// capacity, with every character byte filled) and old bytes after the text.
void PutCounted(Random& r, std::string& bytes, size_t at, size_t capacity, const std::string& text) {
  for (size_t k = 0; k < capacity; ++k) bytes[at + 1 + k] = r.Byte();
  // The chance is drawn before the flag is read, so that draw is spent under either setting.
  if (r.Chance(0.06) && r.Overlong) {
    std::string full = text;
    while (full.size() < capacity) full += r.Pick(Words) + " ";
    std::copy_n(full.begin(), capacity, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    // The count byte holds at most 255, so the capacity must be below that.
    bytes[at] = static_cast<char>(r.Uniform(static_cast<int64_t>(capacity) + 1, 255));
    return;
  }
  // The text must fit the capacity, or the copy would run into the next field; the callers pass
  // texts already short enough.
  bytes[at] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string RandomName(Random& r) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  static const std::vector<std::string> extensions = {"ZIP", "ARJ", "TXT", "EXE", "GIF", "LZH"};
  std::string base;
  int64_t length = r.Uniform(1, 8);
  // sizeof counts the closing NUL: 37 letters make 38 bytes, so the last index is 36.
  for (int64_t k = 0; k < length; ++k) base += letters[r.Uniform(0, static_cast<int64_t>(sizeof letters) - 2)];
  std::string ext = r.Pick(extensions);
  if (r.Chance(0.15)) return base + "." + ext;  // as the BBS's own hand edits leave it
  return base + std::string(8 - base.size(), ' ') + "." + ext;
}

// Each result lies outside 0 to blockCount - 1 and differs from -1, the regular end mark. With 10
// blocks, case 0 gives 10 and case 1 gives 11 to 110.
int32_t BrokenPointer(Random& r, int64_t blockCount) {
  switch (r.Uniform(0, 4)) {
    case 0:
      return static_cast<int32_t>(blockCount);
    case 1:
      return static_cast<int32_t>(blockCount + r.Uniform(1, 100));
    case 2:
      return static_cast<int32_t>(r.Uniform(INT32_MIN, -2));
    case 3:
      return INT32_MIN;
    default:
      return INT32_MAX;
  }
}

struct Layout {
  std::vector<std::vector<int32_t>> Chains;  // the blocks of each chain, in order
  int64_t BlockCount = 0;
};

// Chains and orphans spread over the file in random order; a dead tail
// (orphans after every reached block) now and then.
Layout PlaceBlocks(Random& r, int64_t records) {
  Layout layout;
  if (r.Chance(0.07)) return layout;
  // Fewer chains than records makes sharing certain if all records are to have one; more chains
  // than records leaves some unreferenced.
  int64_t chains = r.Uniform(records / 2, records + 5);
  std::vector<int64_t> lengths;
  int64_t used = 0;
  for (int64_t c = 0; c < chains; ++c) {
    lengths.push_back(r.Chance(0.1) ? r.Uniform(5, 9) : r.Uniform(1, 3));
    used += lengths.back();
  }
  int64_t orphans = r.Uniform(0, chains / 3 + 2);
  int64_t deadTail = r.Chance(0.3) ? r.Uniform(1, 20) : 0;
  // The dead tail gets no positions here, so it stays behind all the others. With chains of 2 and
  // 3, 2 orphans and a tail of 4, positions 0 to 6 are dealt out, two of them stay orphans, and
  // blocks 7 to 10 are the tail.
  std::vector<int32_t> positions(static_cast<size_t>(used + orphans));
  std::iota(positions.begin(), positions.end(), 0);
  // Mostly shuffled, sometimes in order (a freshly packed file).
  if (!r.Chance(0.2)) std::shuffle(positions.begin(), positions.end(), r.Engine);
  size_t next = 0;
  for (int64_t length : lengths) {
    std::vector<int32_t> chain;
    for (int64_t k = 0; k < length; ++k) chain.push_back(positions[next++]);
    layout.Chains.push_back(chain);
  }
  layout.BlockCount = used + orphans + deadTail;
  return layout;
}

// The four bytes at NextBlockAt stay zero here; the caller has to set them, since 0 is a valid
// block number.
std::string RandomBlock(Random& r) {
  std::string block(BlockSize, '\0');
  PutCounted(r, block, OwnerAt, NameCapacity, RandomName(r));
  int64_t filled = r.Uniform(0, 5);
  bool gap = r.Chance(0.15);  // an empty line with text after it
  for (size_t k = 0; k < LinesPerBlock; ++k) {
    std::string text = static_cast<int64_t>(k) < filled ? RandomText(r, TextCapacity) : "";
    if (gap && k == 1) text.clear();
    if (gap && k > 1 && text.empty()) text = RandomText(r, TextCapacity);
    // An empty line is either a zero count with old bytes behind it, or all zeros.
    if (!text.empty() || r.Chance(0.5)) {
      PutCounted(r, block, FirstLineAt + LineStride * k, TextCapacity, text);
    } else {
      for (size_t b = 0; b < LineStride; ++b) block[FirstLineAt + LineStride * k + b] = '\0';
    }
  }
  for (size_t k = NextBlockAt + 4; k < BlockSize; ++k) block[k] = r.Chance(0.5) ? '\0' : r.Byte();
  return block;
}

// The NextBlock of a chain's last block: mostly -1, else a fault seen on
// real areas.
int32_t ChainEnd(Random& r, const Layout& layout, const std::vector<int32_t>& chain) {
  // Four chains in five end properly with -1.
  if (!r.Chance(0.2)) return -1;
  switch (r.Uniform(0, 3)) {
    case 0:
      return BrokenPointer(r, layout.BlockCount);
    case 1:
      return chain.back();  // itself
    case 2:
      return chain[static_cast<size_t>(r.Uniform(0, static_cast<int64_t>(chain.size()) - 1))];  // a cycle
    default:
      return static_cast<int32_t>(r.Uniform(0, layout.BlockCount - 1));  // into another chain
  }
}

void FillRecord(Random& r, std::string& record, const std::vector<std::string>& names, const Layout& layout,
                const std::vector<int32_t>& sizes, const std::vector<int32_t>& dates) {
  // Noise goes in first, so bytes that no field below sets are random too.
  for (char& c : record) c = r.Byte();
  PutCounted(r, record, NameAt, NameCapacity, r.Pick(names));
  PutCounted(r, record, DescriptionAt, TextCapacity, RandomText(r, TextCapacity));
  int32_t start = -1;
  double roll = std::uniform_real_distribution<double>(0, 1)(r.Engine);
  // Testing for no blocks here keeps the draw from 0 to BlockCount - 1 below from getting an empty
  // range.
  if (roll < 0.15 || layout.BlockCount == 0) {
    start = -1;
  } else if (roll < 0.22) {
    start = BrokenPointer(r, layout.BlockCount);
  } else if (roll < 0.27) {
    start = static_cast<int32_t>(r.Uniform(0, layout.BlockCount - 1));  // anywhere, an orphan too
  } else if (!layout.Chains.empty()) {
    const std::vector<int32_t>& chain = r.Pick(layout.Chains);
    // One start in twenty may fall inside the chain, so that a record shares only its tail.
    start = r.Chance(0.05) ? r.Pick(chain) : chain.front();
  }
  PutInt32(record, ExtStartAt, start);
  PutInt32(record, SizeAt, r.Pick(sizes));
  PutInt32(record, FileDateAt, r.Pick(dates));
  static const std::vector<uint16_t> downloads = {0, 1, 9, 9, 65535, 32768, 32767};
  PutUint16(record, DownloadsAt, r.Chance(0.5) ? r.Pick(downloads) : static_cast<uint16_t>(r.Uniform(0, 65535)));
  PutCounted(r, record, UploaderAt, UploaderCapacity, RandomText(r, UploaderCapacity));
}

std::string RandomBytes(Random& r, int64_t count) {
  std::string bytes;
  for (int64_t k = 0; k < count; ++k) bytes += r.Byte();
  return bytes;
}

}  // namespace

// MaxRecords must be at least 2, the lower bound of the largest size class.
AreaBytes GenerateArea(uint64_t seed, const GeneratorLimits& limits) {
  Random r{std::mt19937_64(seed), limits.OverlongLengths};
  int64_t n = 0;
  double shape = std::uniform_real_distribution<double>(0, 1)(r.Engine);
  if (shape < 0.06) n = 0;
  else if (shape < 0.2) n = r.Uniform(1, 4);
  else n = r.Uniform(2, limits.MaxRecords);

  // A small pool of names, so that several records name the same file;
  // sizes and dates drawn from pools too, so that keys tie.
  std::vector<std::string> names;
  // With 100 records and a divisor of 4, 25 names are drawn; the maximum keeps one name when n is
  // 0, as Pick needs.
  int64_t pool = std::max<int64_t>(1, r.Chance(0.1) ? 1 : n / r.Uniform(1, 4));
  for (int64_t k = 0; k < pool; ++k) names.push_back(RandomName(r));
  std::vector<int32_t> sizes = {0, 10, 20, 30, -1, INT32_MAX, INT32_MIN};
  std::vector<int32_t> dates = {0, 951868800, INT32_MIN, -1, INT32_MAX};
  for (int k = 0; k < 6; ++k) {
    sizes.push_back(static_cast<int32_t>(r.Uniform(INT32_MIN, INT32_MAX)));
    dates.push_back(static_cast<int32_t>(r.Uniform(INT32_MIN, INT32_MAX)));
  }

  Layout layout = PlaceBlocks(r, n);
  std::vector<std::string> blocks(static_cast<size_t>(layout.BlockCount));
  for (std::string& b : blocks) {
    b = RandomBlock(r);
    int32_t next = -1;
    // These pointers last only in orphans and the dead tail; the loop over the chains below
    // overwrites those of chained blocks, so it has to come second.
    if (r.Chance(0.5)) next = static_cast<int32_t>(r.Uniform(0, layout.BlockCount - 1));
    else if (r.Chance(0.3)) next = BrokenPointer(r, layout.BlockCount);
    PutInt32(b, NextBlockAt, next);
  }
  for (const std::vector<int32_t>& chain : layout.Chains) {
    for (size_t k = 0; k + 1 < chain.size(); ++k)
      PutInt32(blocks[static_cast<size_t>(chain[k])], NextBlockAt, chain[k + 1]);
    PutInt32(blocks[static_cast<size_t>(chain.back())], NextBlockAt, ChainEnd(r, layout, chain));
  }

  AreaBytes area;
  for (int64_t i = 0; i < n; ++i) {
    std::string record(RecordSize, '\0');
    FillRecord(r, record, names, layout, sizes, dates);
    area.Listing += record;
  }
  for (const std::string& b : blocks) area.ExtDesc += b;
  // The tail is at least one byte and always shorter than a record, so it never adds a whole one.
  if (r.Chance(0.1) && limits.PartialTails) area.Listing += RandomBytes(r, r.Uniform(1, RecordSize - 1));
  if (r.Chance(0.08) && limits.PartialTails) area.ExtDesc += RandomBytes(r, r.Uniform(1, BlockSize - 1));
  return area;
}

}  // namespace model
