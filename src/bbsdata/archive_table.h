// ARCHIVE.DAT: ten archiver definitions of 347 bytes, read once.
#pragma once

#include <array>
#include <cstdint>

#include "bbsdata/record_bytes.h"

struct ArchiverTableRecord {
  static constexpr size_t Size = 3470;
  static constexpr size_t EntrySize = 347;
  std::array<uint8_t, Size> Bytes{};

  // Entry k from 1 to 10.
  bool Active(int k) const { return Bytes[Base(k)] != 0; }
  CountedString Extension(int k) const { return GetCounted(Bytes.data() + Base(k), EntrySize, 1); }
  CountedString ExtractCommand(int k) const {
    return GetCounted(Bytes.data() + Base(k), EntrySize, 107);
  }
  static size_t Base(int k) { return EntrySize * static_cast<size_t>(k - 1); }
};
static_assert(sizeof(ArchiverTableRecord) == 3470);

extern ArchiverTableRecord ArchiverTable;
