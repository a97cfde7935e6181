// CONFIG.KS and the loading of the configuration.
#pragma once

#include <array>
#include <cstdint>

#include "bbsdata/archive_table.h"
#include "bbsdata/record_bytes.h"

// The whole of CONFIG.KS, one record of 7076 bytes; never written.
struct ConfigRecord {
  static constexpr size_t Size = 7076;
  std::array<uint8_t, Size> Bytes{};

  CountedString DataPath() const { return GetCounted(Bytes.data(), Size, 2); }
  uint8_t SwapToEms() const { return Bytes[1572]; }
  uint8_t PointsMode() const { return Bytes[6765]; }
  uint16_t KbPerPoint() const { return GetU16(Bytes.data(), 6770); }

  // For tools that write a BBS (the demo, the tests); the program never does.
  void SetDataPath(const CountedString& s) { SetCounted(Bytes.data(), 2, 255, s); }
  void SetPointsMode(uint8_t v) { Bytes[6765] = v; }
  void SetKbPerPoint(uint16_t v) { SetU16(Bytes.data(), 6770, v); }
};
static_assert(sizeof(ConfigRecord) == 7076);

// The points of a file of length bytes at kbPerPoint kilobytes a point,
// counted in whole kilobytes in the listing's signed 32-bit arithmetic (the
// field keeps the low 16 bits); false when kbPerPoint is 0 and the points
// are left as they are.
bool PointsForLength(int32_t length, uint16_t kbPerPoint, uint16_t& points);

// Reads CONFIG.KS of the BBS directory (ending in "\\") into config; a
// failure ends the run.
void ReadConfigRecord(const CountedString& bbsDirectory, ConfigRecord& config);
// Reads the archiver table from the first bytes of dataPath + ARCHIVE.DAT:
// 0, or the DOS error of the open (a failed read ends the run).
int ReadArchiverTable(const CountedString& dataPath, ArchiverTableRecord& table);
