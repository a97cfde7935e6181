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

#include "bbsdata/listing_records.h"
#include "bbsdata/record_bytes.h"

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

// The work record that reads fill and writes take.
extern IndexRecord CurrentIndex;

// Opens DataPath + "FILES.IDX"; a failure ends the run.
void OpenIndex();
// Closes the index if it is open; a failure is ignored.
void CloseIndex();
// Reads record n into CurrentIndex (n below 0 reads record 0); at or past
// the end nothing is read and CurrentIndex stays as it was.
void ReadIndexRecord(int32_t n);
// Writes CurrentIndex at record n (n below 0 writes record 0); n equal to
// the record count appends at the true end of the file; beyond, nothing.
void WriteIndexRecord(int32_t n);
// True when the index holds the name, compared in normalised form; the
// matching record is then in CurrentIndex. The sorted part is bisected,
// then the tail scanned. A sorted part of fewer than 3 names, one that is
// not in order, and one whose count was larger than the file are scanned
// with the tail from record 1; a count of 0 or less scans from record 0.
bool LookupName(const CountedString& name);
// Appends the name of a record just appended to a listing, with the
// 0-based area number and six zero bytes.
void AppendIndexEntry(const FileRecord& file, uint16_t areaNumber);

// Makes the open index's appended names durable.
void FlushIndex();

// The form names are compared in: blanks removed, ASCII letters upper-cased.
CountedString NormalisedName(const CountedString& name);
// A stored name's form: upper-cased and cut to 12, blanks removed, cut to 12.
CountedString NormalisedStoredName(const CountedString& stored);

// The lookup by the plain reading of the index, record by record, without
// what is kept between lookups: the reference the kept reading must agree
// with, and the way used for an index too large to keep.
bool LookupNameUncached(const CountedString& name);
// Forgets what was kept of the index (for tests).
void ForgetIndexCache();
