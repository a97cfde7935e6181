// ARCHIVE.DAT: ten archiver definitions of 347 bytes, read once, and the
// extraction command built from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bbsdata/record_bytes.h"

struct ArchiverTableRecord {
  static constexpr size_t Size = 3470;
  static constexpr size_t EntrySize = 347;
  static constexpr int EntryCount = 10;
  static constexpr size_t ExtensionOffset = 1;
  static constexpr size_t CommandOffset = 107;
  static constexpr size_t ExtensionCapacity = 3;  // an 8.3 name's extension
  static constexpr size_t CommandCapacity = 239;  // up to the next entry
  std::array<uint8_t, Size> Bytes{};

  // Entry k from 1 to 10.
  bool Active(int k) const { return Bytes[Base(k)] != 0; }
  CountedString Extension(int k) const { return GetCounted(Bytes.data() + Base(k), EntrySize, ExtensionOffset); }
  CountedString ExtractCommand(int k) const { return GetCounted(Bytes.data() + Base(k), EntrySize, CommandOffset); }
  // For the table editor; the bytes of the BBS's other settings are kept.
  void SetActive(int k, bool active) { Bytes[Base(k)] = active ? 1 : 0; }
  void SetExtension(int k, const CountedString& s) {
    SetCounted(Bytes.data() + Base(k), ExtensionOffset, ExtensionCapacity, s);
  }
  void SetExtractCommand(int k, const CountedString& s) {
    SetCounted(Bytes.data() + Base(k), CommandOffset, CommandCapacity, s);
  }
  static size_t Base(int k) { return EntrySize * static_cast<size_t>(k - 1); }
};
static_assert(sizeof(ArchiverTableRecord) == 3470);

// The entry (1 to 10) of the table for an extension with its leading dot, compared
// in any ASCII letter case; the highest-numbered active entry wins.
// 0 when none fits.
int FindArchiver(const ArchiverTableRecord& table, const CountedString& extension);

// The shell command line of entry k that extracts FILE_ID.DIZ and DESC.SDI
// from the archive into the extraction directory, each given as one quoted
// shell word (host/shell_text.h), its screen output discarded.
std::string BuildExtractCommand(const ArchiverTableRecord& table, int k, const std::string& archiveWord,
                                const std::string& directoryWord);
