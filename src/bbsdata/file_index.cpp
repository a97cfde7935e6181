#include "bbsdata/file_index.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "runerror/record_io.h"
#include "util/table_hash.h"
#include "util/text.h"

namespace {

using Key = IndexKey;
constexpr int KeyCapacity = IndexKey::Capacity;
constexpr int64_t BlockRecords = 4096;       // records read at a time: 86 KB
constexpr int64_t MaxKeptRecords = 2000000;  // about 60 MB of index kept at most
constexpr int SmallestBisectedPart = 4;      // header and three sorted names

bool operator==(const Key& a, const Key& b) {
  return a.Length == b.Length && std::memcmp(a.Chars, b.Chars, a.Length) == 0;
}

// Counted-string order: byte by byte unsigned, then the shorter first.
int Compare(const Key& a, const Key& b) {
  int n = std::min(a.Length, b.Length);
  int c = std::memcmp(a.Chars, b.Chars, size_t(n));
  if (c != 0) return c;
  return int(a.Length) - int(b.Length);
}

// The normalised form of the name in a raw record: upper-cased and cut to
// 12, then without blanks (the second cut changes nothing).
Key StoredKey(const uint8_t* record) {
  Key key;
  int length = std::min<int>(record[0], KeyCapacity);
  for (int i = 0; i < length; ++i) {
    uint8_t ch = record[1 + i];
    if (ch != ' ') key.Chars[key.Length++] = char(UpperCaseChar(ch));
  }
  return key;
}

// The lookup key; false when it is longer than any stored name can be, or
// empty (the header's name, which is no file name, may be empty).
bool LookupKey(const CountedString& name, Key& key) {
  CountedString normal = NormalisedName(name);
  if (normal.Length > KeyCapacity || normal.Length == 0) return false;
  key.Length = normal.Length;
  std::memcpy(key.Chars, normal.Chars, normal.Length);
  return true;
}

// The first record of the tail scan. The sorted part is bisected only when
// it holds three names or more and its header can be trusted (below); a
// smaller one, or one that cannot be trusted, is scanned with the tail
// from record 1, so that no name in it is missed. A count of 0 or less
// says there is no sorted part: the scan starts at the header itself.
int64_t SortedEnd(int16_t sortedRecords, bool trusted) {
  if (sortedRecords <= 0) return 0;
  return trusted && sortedRecords >= SmallestBisectedPart ? sortedRecords : 1;
}

// A header is trusted when its sorted part lies within the file and is in
// order. A count larger than the file would take in the names appended
// later, in no order, and a bisection over names out of order misses some:
// either would let a name be imported twice.
template <typename KeyAt>
bool SortedPartTrusted(int16_t sortedRecords, int64_t count, KeyAt keyAt) {
  if (sortedRecords > count) return false;
  if (sortedRecords < 2) return true;
  Key previous = keyAt(1);
  for (int64_t r = 2; r < sortedRecords; ++r) {
    Key next = keyAt(r);
    if (Compare(previous, next) > 0) return false;
    previous = next;
  }
  return true;
}

// Bisection over records 1 to end - 1; the record of an equal key, or -1.
template <typename KeyAt>
int64_t Bisect(const Key& key, int64_t end, KeyAt keyAt) {
  int64_t lo = 0, hi = end - 2;
  if (hi <= 1) return -1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    int c = Compare(key, keyAt(mid + 1));
    if (c == 0) return mid + 1;
    if (c > 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

uint64_t HashOf(const Key& key) { return HashBytes(std::string_view(key.Chars, key.Length)); }

int64_t FindSlot(const KeptIndex& kept, const Key& key) {
  size_t slots = kept.Slots.size();
  for (size_t s = HomeSlot(HashOf(key), slots);; s = NextSlot(s, slots)) {
    uint32_t r = kept.Slots[s];
    if (r == 0 || kept.Keys[r - 1] == key) return int64_t(s);
  }
}

void InsertTailKey(KeptIndex& kept, int64_t record) {
  int64_t s = FindSlot(kept, kept.Keys[size_t(record)]);
  if (kept.Slots[size_t(s)] != 0) return;  // the earlier record answers
  kept.Slots[size_t(s)] = uint32_t(record + 1);
  ++kept.TailKeys;
}

// The hash over the tail, at most half full.
void RebuildTail(KeptIndex& kept, int64_t tailStart) {
  size_t want = 16;
  size_t count = kept.Keys.size();
  while (want < 2 * (count - std::min<size_t>(count, size_t(tailStart)))) want *= 2;
  kept.Slots.assign(want, 0);
  kept.TailKeys = 0;
  kept.TailStart = tailStart;
  for (size_t r = size_t(tailStart); r < count; ++r) InsertTailKey(kept, int64_t(r));
}

void AddTailKeys(KeptIndex& kept, size_t from) {
  size_t count = kept.Keys.size();
  if (2 * (kept.TailKeys + int64_t(count - from)) > int64_t(kept.Slots.size())) {
    RebuildTail(kept, kept.TailStart);
    return;
  }
  for (size_t r = std::max(from, size_t(kept.TailStart)); r < count; ++r) InsertTailKey(kept, int64_t(r));
}

// Reads records from the kept count to the end in blocks; the last record
// read and, from record 0, the header are remembered for the next check.
void ReadOn(FileIndex& index) {
  KeptIndex& kept = index.Kept;
  if (!kept.Block) kept.Block = std::make_unique_for_overwrite<uint8_t[]>(size_t(BlockRecords) * IndexRecord::Size);
  const uint8_t* block = kept.Block.get();
  for (;;) {
    int64_t first = int64_t(kept.Keys.size());
    int64_t n = ReadRecordRun(index.File, first, BlockRecords, kept.Block.get());
    for (int64_t i = 0; i < n; ++i) kept.Keys.push_back(StoredKey(block + size_t(i) * IndexRecord::Size));
    if (n > 0) {
      if (first == 0) std::copy_n(block, IndexRecord::Size, kept.Header.begin());
      std::copy_n(block + (n - 1) * IndexRecord::Size, IndexRecord::Size, kept.Last.begin());
    }
    if (n < BlockRecords) return;
  }
}

// True when the records that were read are still there as they were: the
// same file, no shorter, with the same header and the same last record.
bool OnlyAppendedSince(FileIndex& index, const FileIdentity& now) {
  const KeptIndex& kept = index.Kept;
  if (now.Device != kept.Seen.Device || now.Inode != kept.Seen.Inode) return false;
  if (now.Length < kept.Seen.Length) return false;
  if (now.Length == kept.Seen.Length) return now.ModifiedNs == kept.Seen.ModifiedNs;
  std::array<uint8_t, IndexRecord::Size> header, last;
  int64_t lastRecord = int64_t(kept.Keys.size()) - 1;
  if (ReadRecordRun(index.File, 0, 1, header.data()) != 1 || header != kept.Header) return false;
  return ReadRecordRun(index.File, lastRecord, 1, last.data()) == 1 && last == kept.Last;
}

// Brings what is kept up to date with the open index; false when the
// index is too large to keep (it is then read record by record).
bool KeepUpToDate(FileIndex& index) {
  KeptIndex& kept = index.Kept;
  FileIdentity now = IdentityOf(index.File);
  if (now.Length / int64_t(IndexRecord::Size) > MaxKeptRecords) {
    ForgetIndexCache(index);
    return false;
  }
  if (kept.Valid && now == kept.Seen) return true;
  if (kept.Valid && !kept.Keys.empty() && OnlyAppendedSince(index, now)) {
    // The records read before are as they were, so is the trust in them.
    size_t from = kept.Keys.size();
    ReadOn(index);
    AddTailKeys(kept, from);
  } else {
    kept.Keys.clear();
    kept.Keys.reserve(size_t(now.Length / int64_t(IndexRecord::Size)));
    ReadOn(index);
    int16_t sortedRecords = kept.Keys.empty() ? 0 : GetI16(kept.Header.data(), 13);
    kept.Trusted = SortedPartTrusted(sortedRecords, int64_t(kept.Keys.size()),
                                     [&](int64_t r) -> const Key& { return kept.Keys[size_t(r)]; });
    RebuildTail(kept, SortedEnd(sortedRecords, kept.Trusted));
  }
  kept.Seen = now;
  kept.Valid = !kept.Keys.empty();
  return true;
}

int16_t SortedRecordsOf(FileIndex& index) {
  std::array<uint8_t, IndexRecord::Size> header{};
  ReadRecordRun(index.File, 0, 1, header.data());
  return GetI16(header.data(), 13);
}

template <typename KeyAt>
bool UncachedTrust(FileIndex& index, int16_t sortedRecords, int64_t count, KeyAt keyAt) {
  UncachedTrustState& uncached = index.Uncached;
  FileIdentity now = IdentityOf(index.File);
  if (!uncached.Valid || uncached.Device != now.Device || uncached.Inode != now.Inode ||
      uncached.SortedRecords != sortedRecords) {
    uncached = {true, now.Device, now.Inode, sortedRecords, SortedPartTrusted(sortedRecords, count, keyAt)};
  }
  return uncached.Trusted;
}

bool Found(FileIndex& index, int64_t record) {
  ReadIndexRecord(index, int32_t(record));  // the work record holds it as stored
  return true;
}

}  // namespace

CountedString IndexPath(const CountedString& dataPath) { return dataPath + "FILES.IDX"; }

void OpenIndex(FileIndex& index) { MustOpenRecordFile(index.File, index.Path, IndexRecord::Size); }

void CloseIndex(FileIndex& index) { CloseQuietly(index.File); }

void FlushIndex(FileIndex& index) { FlushRecordFile(index.File); }

void ReadIndexRecord(FileIndex& index, int32_t n) {
  ReadRecordRun(index.File, std::max<int32_t>(n, 0), 1, index.Current.Bytes.data());
}

void WriteIndexRecord(FileIndex& index, int32_t n) {
  if (n < 0) n = 0;
  int64_t count = RecordCount(index.File);
  if (n > count) return;
  if (n == count) {
    AppendRecordRun(index.File, index.Current.Bytes.data(), 1);
    return;
  }
  SeekRecord(index.File, n);
  WriteRecord(index.File, index.Current.Bytes.data());
}

bool LookupName(FileIndex& index, const CountedString& name) {
  if (!KeepUpToDate(index)) return LookupNameUncached(index, name);
  const KeptIndex& kept = index.Kept;
  Key key;
  if (!LookupKey(name, key) || kept.Keys.empty()) return false;
  int64_t sorted = Bisect(key, kept.TailStart, [&](int64_t r) -> const Key& { return kept.Keys[size_t(r)]; });
  if (sorted >= 0) return Found(index, sorted);
  uint32_t r = kept.Slots[size_t(FindSlot(kept, key))];
  return r != 0 && Found(index, int64_t(r) - 1);
}

bool LookupNameUncached(FileIndex& index, const CountedString& name) {
  Key key;
  if (!LookupKey(name, key)) return false;
  int64_t count = RecordCount(index.File);
  if (count == 0) return false;
  std::array<uint8_t, IndexRecord::Size> record;
  auto keyAt = [&](int64_t r) {
    ReadRecordRun(index.File, r, 1, record.data());
    return StoredKey(record.data());
  };
  int16_t sortedRecords = SortedRecordsOf(index);
  int64_t end = SortedEnd(sortedRecords, UncachedTrust(index, sortedRecords, count, keyAt));
  int64_t sorted = Bisect(key, end, keyAt);
  if (sorted >= 0) return Found(index, sorted);
  std::vector<uint8_t> block(size_t(BlockRecords) * IndexRecord::Size);
  for (int64_t first = end;; first += BlockRecords) {
    int64_t n = ReadRecordRun(index.File, first, BlockRecords, block.data());
    for (int64_t i = 0; i < n; ++i) {
      if (StoredKey(&block[size_t(i) * IndexRecord::Size]) == key) return Found(index, first + i);
    }
    if (n < BlockRecords) return false;
  }
}

// An index without even its header gets one in the same write, so that
// the name does not become the header, which no lookup takes for a name.
// Its count takes in the header itself: a sorted part of no names.
void AppendIndexEntry(FileIndex& index, const FileRecord& file, uint16_t areaNumber) {
  IndexRecord& entry = index.Current;
  entry = IndexRecord{};
  entry.SetName(file.Name());
  entry.SetArea(static_cast<int16_t>(areaNumber));
  if (FileLengthBytes(index.File) < int64_t(IndexRecord::Size)) {  // the open's own look answers
    std::array<uint8_t, 2 * IndexRecord::Size> headerAndEntry{};
    SetU16(headerAndEntry.data(), 13, 1);
    std::copy(entry.Bytes.begin(), entry.Bytes.end(), headerAndEntry.begin() + IndexRecord::Size);
    AppendRecordRun(index.File, headerAndEntry.data(), 2);
    return;
  }
  AppendRecordRun(index.File, entry.Bytes.data(), 1);  // at the true end, as WriteIndexRecord at the count
}

CountedString NormalisedName(const CountedString& name) { return UpperCase(RemoveChar(name, ' ')); }

CountedString NormalisedStoredName(const CountedString& stored) {
  CountedString upper = UpperCase(stored);
  upper.Truncate(KeyCapacity);
  CountedString normal = RemoveChar(upper, ' ');
  normal.Truncate(KeyCapacity);
  return normal;
}

void ForgetIndexCache(FileIndex& index) {
  index.Kept = KeptIndex{};
  index.Uncached = UncachedTrustState{};
}
