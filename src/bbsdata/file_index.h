// FILES.IDX: the BBS's index of the name of every file in every area, in
// DataPath. 21-byte records: a header whose Area field counts the records
// at the start that are sorted by name (SortedRecords, the header
// included), then the sorted part, then an unsorted tail that new names are
// appended to. The program never sorts the index nor changes its header.
//
// The index is open only around one lookup or one append (OpenIndex before,
// CloseIndex after), so that the BBS sees every appended name at once.
// What a lookup has read is kept between lookups while the file is provably
// the same apart from records appended since (same file, same header, same
// last record, length not smaller); names appended by anyone are read in
// before the next lookup answers, and an index rewritten by another program
// is read afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bbsdata/listing_records.h"
#include "bbsdata/record_bytes.h"
#include "host/files/record_file.h"
#include "host/files/record_run.h"

struct IndexRecord {
  static constexpr size_t Size = 21;
  std::array<uint8_t, Size> Bytes{};

  CountedString Name() const { return GetCountedField(Bytes.data(), 0, FileRecord::NameCapacity); }
  void SetName(const CountedString& s) { SetCounted(Bytes.data(), 0, FileRecord::NameCapacity, s); }
  // The 0-based area number; in the header, SortedRecords.
  int16_t Area() const { return GetI16(Bytes.data(), 13); }
  void SetArea(int16_t v) { SetU16(Bytes.data(), 13, static_cast<uint16_t>(v)); }
  // Bytes 15 to 20 are reserved: zero in records the program appends.
};
static_assert(sizeof(IndexRecord) == 21);

// A stored name in the form lookups compare: at most 12 characters.
struct IndexKey {
  static constexpr int Capacity = 12;  // a stored name's normalised form is cut to 12
  uint8_t Length = 0;
  char Chars[Capacity];
};

// What was read of the index: the key of every record from 0, and a hash
// of the tail's keys to the first record holding each.
struct KeptIndex {
  bool Valid = false;
  bool Trusted = false;  // the header's sorted part, when the file was read from record 0
  FileIdentity Seen;
  std::array<uint8_t, IndexRecord::Size> Header{}, Last{};
  std::vector<IndexKey> Keys;
  int64_t TailStart = 1;
  std::vector<uint32_t> Slots;  // record number + 1; 0 is empty
  int64_t TailKeys = 0;
  std::unique_ptr<uint8_t[]> Block;  // what one read takes in, made once
};

// The trust in the header of an index too large to keep, judged at the
// first look at that file and header in the run (a later look may find
// names appended inside a count that was larger than the file).
struct UncachedTrustState {
  bool Valid = false;
  uint64_t Device = 0, Inode = 0;
  int16_t SortedRecords = 0;
  bool Trusted = false;
};

// The index as one run uses it: the file while it is open, the work
// record, and what is kept between lookups. The run owns one and hands it
// to whatever looks up or appends names; nothing else holds the index.
struct FileIndex {
  CountedString Path;  // DataPath + "FILES.IDX" (IndexPath), set by the owner
  RecordFile File;
  IndexRecord Current;  // the work record that reads fill and writes take
  KeptIndex Kept;
  UncachedTrustState Uncached;
};

// The index's name in the BBS's data directory (DataPath, ending in "\\").
CountedString IndexPath(const CountedString& dataPath);
// Opens index.Path; a failure ends the run.
void OpenIndex(FileIndex& index);
// Closes the index if it is open; a failure is ignored.
void CloseIndex(FileIndex& index);
// Reads record n into index.Current (n below 0 reads record 0); at or past
// the end nothing is read and index.Current stays as it was.
void ReadIndexRecord(FileIndex& index, int32_t n);
// Writes index.Current at record n (n below 0 writes record 0); n equal to
// the record count appends at the true end of the file; beyond, nothing.
void WriteIndexRecord(FileIndex& index, int32_t n);
// True when the index holds the name, compared in normalised form; the
// matching record is then in index.Current. The sorted part is bisected,
// then the tail scanned. A sorted part of fewer than 3 names, one that is
// not in order, and one whose count was larger than the file are scanned
// with the tail from record 1; a count of 0 or less scans from record 0.
bool LookupName(FileIndex& index, const CountedString& name);
// Appends the name of a record just appended to a listing, with the
// 0-based area number and six zero bytes.
void AppendIndexEntry(FileIndex& index, const FileRecord& file, uint16_t areaNumber);

// Makes the open index's appended names durable.
void FlushIndex(FileIndex& index);

// The form names are compared in: blanks removed, ASCII letters upper-cased.
CountedString NormalisedName(const CountedString& name);
// A stored name's form: upper-cased and cut to 12, blanks removed, cut to 12.
CountedString NormalisedStoredName(const CountedString& stored);

// The lookup by the plain reading of the index, record by record, without
// what is kept between lookups: the reference the kept reading must agree
// with, and the way used for an index too large to keep.
bool LookupNameUncached(FileIndex& index, const CountedString& name);
// Forgets what was kept of the index (for tests).
void ForgetIndexCache(FileIndex& index);
