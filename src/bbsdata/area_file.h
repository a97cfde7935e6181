// FAREAS.DAT: the BBS's list of file areas, one AreaRecord per area. Opened
// once at start-up, read area by area, never written.
#pragma once

#include <array>
#include <cstdint>

#include "bbsdata/record_bytes.h"
#include "host/files/record_file.h"

constexpr uint8_t AreaFlagCdRom = 0x08;

struct AreaRecord {
  static constexpr size_t Size = 411;
  // The text fields' capacities: the length byte and that many characters
  // before the next field.
  static constexpr int AreaNameCapacity = 40;
  static constexpr int ListingNameCapacity = 17;
  static constexpr int FilePathCapacity = 45;
  static constexpr int ListingPathCapacity = 82;
  std::array<uint8_t, Size> Bytes{};

  CountedString AreaName() const { return GetCounted(Bytes.data(), Size, 0); }
  CountedString ListingName() const { return GetCounted(Bytes.data(), Size, 41); }
  CountedString FilePath() const { return GetCounted(Bytes.data(), Size, 59); }
  uint8_t AreaFlags() const { return Bytes[105]; }
  CountedString ListingPath() const { return GetCounted(Bytes.data(), Size, 328); }
  bool CdRom() const { return (AreaFlags() & AreaFlagCdRom) != 0; }

  // For tools that write a BBS (the demo, the tests); the program never does.
  void SetAreaName(const CountedString& s) { SetCounted(Bytes.data(), 0, AreaNameCapacity, s); }
  void SetListingName(const CountedString& s) { SetCounted(Bytes.data(), 41, ListingNameCapacity, s); }
  void SetFilePath(const CountedString& s) { SetCounted(Bytes.data(), 59, FilePathCapacity, s); }
  void SetAreaFlags(uint8_t v) { Bytes[105] = v; }
  void SetListingPath(const CountedString& s) { SetCounted(Bytes.data(), 328, ListingPathCapacity, s); }
};
static_assert(sizeof(AreaRecord) == 411);

// Opens dataPath + "FAREAS.DAT" into the run's areas file; a failure ends the run.
void OpenAreaFile(RecordFile& areas, const CountedString& dataPath);
// Reads area max(n, 0) into area when n is below the area count.
void ReadArea(RecordFile& areas, int32_t n, AreaRecord& area);
int32_t AreaCount(RecordFile& areas);
// Closes the area file if it is open; errors are ignored.
void CloseAreaFile(RecordFile& areas);
// The full name of one of an area's files: ListingPath + ListingName + the
// extension (".FB", ".FBE", ".$B", ".$BE").
CountedString ListingFileName(const AreaRecord& area, const char* extension);
// Area k of an area file opened by the caller, or the DOS error, for
// programs that only look.
int TryReadAreaRecord(RecordFile& file, int64_t k, AreaRecord& record);
