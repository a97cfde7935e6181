#include "bbsdata/file_index.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bbsdata/config.h"
#include "runerror/record_io.h"
#include "util/table_hash.h"
#include "util/text.h"

IndexRecord CurrentIndex;

namespace {

constexpr int KeyCapacity = 12;              // a stored name's normalised form is cut to 12
constexpr int64_t BlockRecords = 4096;        // records read at a time: 86 KB
constexpr int64_t MaxKeptRecords = 2000000;   // about 60 MB of index kept at most
constexpr int SmallestBisectedPart = 4;      // header and three sorted names

RecordFile IndexFile;

// A normalised name: at most 12 characters.
struct Key {
  uint8_t Length = 0;
  char Chars[KeyCapacity];
};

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

uint64_t HashOf(const Key& key) {
  return HashBytes(std::string_view(key.Chars, key.Length));
}

// What was read of the index: the key of every record from 0, and a hash
// of the tail's keys to the first record holding each.
struct KeptIndex {
  bool Valid = false;
  bool Trusted = false;  // the header's sorted part, when the file was read from record 0
  FileIdentity Seen;
  std::array<uint8_t, IndexRecord::Size> Header{}, Last{};
  std::vector<Key> Keys;
  int64_t TailStart = 1;
  std::vector<uint32_t> Slots;  // record number + 1; 0 is empty
  int64_t TailKeys = 0;
  std::unique_ptr<uint8_t[]> Block;  // what one read takes in, made once
};

KeptIndex Kept;

int64_t FindSlot(const Key& key) {
  size_t slots = Kept.Slots.size();
  for (size_t s = HomeSlot(HashOf(key), slots);; s = NextSlot(s, slots)) {
    uint32_t r = Kept.Slots[s];
    if (r == 0 || Kept.Keys[r - 1] == key) return int64_t(s);
  }
}

void InsertTailKey(int64_t record) {
  int64_t s = FindSlot(Kept.Keys[size_t(record)]);
  if (Kept.Slots[size_t(s)] != 0) return;  // the earlier record answers
  Kept.Slots[size_t(s)] = uint32_t(record + 1);
  ++Kept.TailKeys;
}

// The hash over the tail, at most half full.
void RebuildTail(int64_t tailStart) {
  size_t want = 16;
  size_t count = Kept.Keys.size();
  while (want < 2 * (count - std::min<size_t>(count, size_t(tailStart)))) want *= 2;
  Kept.Slots.assign(want, 0);
  Kept.TailKeys = 0;
  Kept.TailStart = tailStart;
  for (size_t r = size_t(tailStart); r < count; ++r) InsertTailKey(int64_t(r));
}

void AddTailKeys(size_t from) {
  size_t count = Kept.Keys.size();
  if (2 * (Kept.TailKeys + int64_t(count - from)) > int64_t(Kept.Slots.size())) {
    RebuildTail(Kept.TailStart);
    return;
  }
  for (size_t r = std::max(from, size_t(Kept.TailStart)); r < count; ++r) InsertTailKey(int64_t(r));
}

// Reads records from the kept count to the end in blocks; the last record
// read and, from record 0, the header are remembered for the next check.
void ReadOn() {
  if (!Kept.Block) Kept.Block = std::make_unique_for_overwrite<uint8_t[]>(size_t(BlockRecords) * IndexRecord::Size);
  const uint8_t* block = Kept.Block.get();
  for (;;) {
    int64_t first = int64_t(Kept.Keys.size());
    int64_t n = ReadRecordRun(IndexFile, first, BlockRecords, Kept.Block.get());
    for (int64_t i = 0; i < n; ++i) Kept.Keys.push_back(StoredKey(block + size_t(i) * IndexRecord::Size));
    if (n > 0) {
      if (first == 0) std::copy_n(block, IndexRecord::Size, Kept.Header.begin());
      std::copy_n(block + (n - 1) * IndexRecord::Size, IndexRecord::Size, Kept.Last.begin());
    }
    if (n < BlockRecords) return;
  }
}

// True when the records that were read are still there as they were: the
// same file, no shorter, with the same header and the same last record.
bool OnlyAppendedSince(const FileIdentity& now) {
  if (now.Device != Kept.Seen.Device || now.Inode != Kept.Seen.Inode) return false;
  if (now.Length < Kept.Seen.Length) return false;
  if (now.Length == Kept.Seen.Length) return now.ModifiedNs == Kept.Seen.ModifiedNs;
  std::array<uint8_t, IndexRecord::Size> header, last;
  int64_t lastRecord = int64_t(Kept.Keys.size()) - 1;
  if (ReadRecordRun(IndexFile, 0, 1, header.data()) != 1 || header != Kept.Header) return false;
  return ReadRecordRun(IndexFile, lastRecord, 1, last.data()) == 1 && last == Kept.Last;
}

// Brings what is kept up to date with the open index; false when the
// index is too large to keep (it is then read record by record).
bool KeepUpToDate() {
  FileIdentity now = IdentityOf(IndexFile);
  if (now.Length / int64_t(IndexRecord::Size) > MaxKeptRecords) {
    ForgetIndexCache();
    return false;
  }
  if (Kept.Valid && now == Kept.Seen) return true;
  if (Kept.Valid && !Kept.Keys.empty() && OnlyAppendedSince(now)) {
    // The records read before are as they were, so is the trust in them.
    size_t from = Kept.Keys.size();
    ReadOn();
    AddTailKeys(from);
  } else {
    Kept.Keys.clear();
    Kept.Keys.reserve(size_t(now.Length / int64_t(IndexRecord::Size)));
    ReadOn();
    int16_t sortedRecords = Kept.Keys.empty() ? 0 : GetI16(Kept.Header.data(), 13);
    Kept.Trusted = SortedPartTrusted(sortedRecords, int64_t(Kept.Keys.size()),
                                     [](int64_t r) -> const Key& { return Kept.Keys[size_t(r)]; });
    RebuildTail(SortedEnd(sortedRecords, Kept.Trusted));
  }
  Kept.Seen = now;
  Kept.Valid = !Kept.Keys.empty();
  return true;
}

int16_t SortedRecordsOf() {
  std::array<uint8_t, IndexRecord::Size> header{};
  ReadRecordRun(IndexFile, 0, 1, header.data());
  return GetI16(header.data(), 13);
}

// The trust in the header of an index too large to keep, judged at the
// first look at that file and header in the run (a later look may find
// names appended inside a count that was larger than the file).
struct UncachedTrustState {
  bool Valid = false;
  uint64_t Device = 0, Inode = 0;
  int16_t SortedRecords = 0;
  bool Trusted = false;
};
UncachedTrustState Uncached;

template <typename KeyAt>
bool UncachedTrust(int16_t sortedRecords, int64_t count, KeyAt keyAt) {
  FileIdentity now = IdentityOf(IndexFile);
  if (!Uncached.Valid || Uncached.Device != now.Device || Uncached.Inode != now.Inode ||
      Uncached.SortedRecords != sortedRecords) {
    Uncached = {true, now.Device, now.Inode, sortedRecords, SortedPartTrusted(sortedRecords, count, keyAt)};
  }
  return Uncached.Trusted;
}

bool Found(int64_t record) {
  ReadIndexRecord(int32_t(record));  // the work record holds it as stored
  return true;
}

}  // namespace

void OpenIndex() { MustOpenRecordFile(IndexFile, Config.DataPath() + "FILES.IDX", IndexRecord::Size); }

void CloseIndex() { CloseQuietly(IndexFile); }

void FlushIndex() { FlushRecordFile(IndexFile); }

void ReadIndexRecord(int32_t n) {
  ReadRecordRun(IndexFile, std::max<int32_t>(n, 0), 1, CurrentIndex.Bytes.data());
}

void WriteIndexRecord(int32_t n) {
  if (n < 0) n = 0;
  int64_t count = RecordCount(IndexFile);
  if (n > count) return;
  if (n == count) {
    AppendRecordRun(IndexFile, CurrentIndex.Bytes.data(), 1);
    return;
  }
  SeekRecord(IndexFile, n);
  WriteRecord(IndexFile, CurrentIndex.Bytes.data());
}

bool LookupName(const CountedString& name) {
  if (!KeepUpToDate()) return LookupNameUncached(name);
  Key key;
  if (!LookupKey(name, key) || Kept.Keys.empty()) return false;
  int64_t sorted = Bisect(key, Kept.TailStart, [](int64_t r) -> const Key& { return Kept.Keys[size_t(r)]; });
  if (sorted >= 0) return Found(sorted);
  uint32_t r = Kept.Slots[size_t(FindSlot(key))];
  return r != 0 && Found(int64_t(r) - 1);
}

bool LookupNameUncached(const CountedString& name) {
  Key key;
  if (!LookupKey(name, key)) return false;
  int64_t count = RecordCount(IndexFile);
  if (count == 0) return false;
  std::array<uint8_t, IndexRecord::Size> record;
  auto keyAt = [&](int64_t r) {
    ReadRecordRun(IndexFile, r, 1, record.data());
    return StoredKey(record.data());
  };
  int16_t sortedRecords = SortedRecordsOf();
  int64_t end = SortedEnd(sortedRecords, UncachedTrust(sortedRecords, count, keyAt));
  int64_t sorted = Bisect(key, end, keyAt);
  if (sorted >= 0) return Found(sorted);
  std::vector<uint8_t> block(size_t(BlockRecords) * IndexRecord::Size);
  for (int64_t first = end;; first += BlockRecords) {
    int64_t n = ReadRecordRun(IndexFile, first, BlockRecords, block.data());
    for (int64_t i = 0; i < n; ++i) {
      if (StoredKey(&block[size_t(i) * IndexRecord::Size]) == key) return Found(first + i);
    }
    if (n < BlockRecords) return false;
  }
}

// An index without even its header gets one in the same write, so that
// the name does not become the header, which no lookup takes for a name.
// Its count takes in the header itself: a sorted part of no names.
void AppendIndexEntry(const FileRecord& file, uint16_t areaNumber) {
  CurrentIndex = IndexRecord{};
  CurrentIndex.SetName(file.Name());
  CurrentIndex.SetArea(static_cast<int16_t>(areaNumber));
  if (FileLengthBytes(IndexFile) < int64_t(IndexRecord::Size)) {  // the open's own look answers
    std::array<uint8_t, 2 * IndexRecord::Size> headerAndEntry{};
    SetU16(headerAndEntry.data(), 13, 1);
    std::copy(CurrentIndex.Bytes.begin(), CurrentIndex.Bytes.end(), headerAndEntry.begin() + IndexRecord::Size);
    AppendRecordRun(IndexFile, headerAndEntry.data(), 2);
    return;
  }
  AppendRecordRun(IndexFile, CurrentIndex.Bytes.data(), 1);  // at the true end, as WriteIndexRecord at the count
}

CountedString NormalisedName(const CountedString& name) { return UpperCase(RemoveChar(name, ' ')); }

CountedString NormalisedStoredName(const CountedString& stored) {
  CountedString upper = UpperCase(stored);
  upper.Truncate(KeyCapacity);
  CountedString normal = RemoveChar(upper, ' ');
  normal.Truncate(KeyCapacity);
  return normal;
}

void ForgetIndexCache() {
  Kept = KeptIndex{};
  Uncached = UncachedTrustState{};
}
