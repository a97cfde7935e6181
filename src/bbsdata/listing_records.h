// The area's listing (<name>.FB, FileRecord) and extended descriptions
// (<name>.FBE, ExtDescRecord): fixed-size little-endian records.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bbsdata/record_bytes.h"
#include "host/files/record_file.h"

constexpr uint8_t FlagOffline = 0x10;

struct FileRecord {
  static constexpr size_t Size = 145;
  static constexpr int NameCapacity = 12;
  // The Name field as stored: its length byte and NameCapacity characters.
  static constexpr size_t NameFieldBytes = NameCapacity + 1;
  static constexpr int DescriptionCapacity = 45;
  static constexpr int UploaderCapacity = 36;
  std::array<uint8_t, Size> Bytes{};

  CountedString Name() const { return GetCountedField(Bytes.data(), 0, NameCapacity); }
  void SetName(const CountedString& s) { SetCounted(Bytes.data(), 0, NameCapacity, s); }
  // The NameFieldBytes bytes of the Name field, unused characters included.
  const uint8_t* NameField() const { return Bytes.data(); }
  CountedString Description() const { return GetCountedField(Bytes.data(), 13, DescriptionCapacity); }
  // The description's characters in the record, without a copy.
  std::string_view DescriptionText() const { return CountedFieldText(Bytes.data(), 13, DescriptionCapacity); }
  void SetDescription(const CountedString& s) { SetCounted(Bytes.data(), 13, DescriptionCapacity, s); }
  // For a record this program creates, set more than once before it is written.
  void SetCreatedDescription(const CountedString& s) { SetCountedZeroFilled(Bytes.data(), 13, DescriptionCapacity, s); }
  int32_t ExtDescStart() const { return GetI32(Bytes.data(), 59); }
  void SetExtDescStart(int32_t v) { SetI32(Bytes.data(), 59, v); }
  int32_t FileSize() const { return GetI32(Bytes.data(), 63); }
  void SetFileSize(int32_t v) { SetI32(Bytes.data(), 63, v); }
  uint32_t UploadDate() const { return GetU32(Bytes.data(), 67); }
  void SetUploadDate(uint32_t v) { SetU32(Bytes.data(), 67, v); }
  uint32_t FileDate() const { return GetU32(Bytes.data(), 71); }
  void SetFileDate(uint32_t v) { SetU32(Bytes.data(), 71, v); }
  uint8_t Flags() const { return Bytes[79]; }
  void SetFlags(uint8_t v) { Bytes[79] = v; }
  uint16_t Points() const { return GetU16(Bytes.data(), 80); }
  void SetPoints(uint16_t v) { SetU16(Bytes.data(), 80, v); }
  uint16_t Downloads() const { return GetU16(Bytes.data(), 82); }
  void SetDownloads(uint16_t v) { SetU16(Bytes.data(), 82, v); }
  CountedString Uploader() const { return GetCountedField(Bytes.data(), 84, UploaderCapacity); }
  void SetUploader(const CountedString& s) { SetCounted(Bytes.data(), 84, UploaderCapacity, s); }
};
static_assert(sizeof(FileRecord) == 145);

struct ExtDescRecord {
  static constexpr size_t Size = 257;
  static constexpr int LineCount = 5;
  static constexpr int LineCapacity = 45;
  static constexpr int OwnerCapacity = 12;
  std::array<uint8_t, Size> Bytes{};

  CountedString OwnerName() const { return GetCountedField(Bytes.data(), 0, OwnerCapacity); }
  void SetOwnerName(const CountedString& s) { SetCounted(Bytes.data(), 0, OwnerCapacity, s); }
  // Line k of the block, k from 1 to 5, at offset 13 + 46 * (k - 1).
  CountedString Line(int k) const { return GetCountedField(Bytes.data(), LineOffset(k), LineCapacity); }
  void SetLine(int k, const CountedString& s) { SetCounted(Bytes.data(), LineOffset(k), LineCapacity, s); }
  int32_t NextBlock() const { return GetI32(Bytes.data(), 243); }
  void SetNextBlock(int32_t v) { SetI32(Bytes.data(), 243, v); }

  static size_t LineOffset(int k) { return 13 + 46 * static_cast<size_t>(k - 1); }
};
static_assert(sizeof(ExtDescRecord) == 257);

// Positioned access through the work copies: read record k, write record k.
void ReadFileRecord(RecordFile& file, int64_t k, FileRecord& record);
void WriteFileRecord(RecordFile& file, int64_t k, const FileRecord& record);
void ReadExtDescRecord(RecordFile& file, int64_t k, ExtDescRecord& record);
void WriteExtDescRecord(RecordFile& file, int64_t k, const ExtDescRecord& record);
// Reading for programs that only look: record k, or the DOS error (100 when
// the file ends inside the record) instead of the end of the run.
int TryReadFileRecord(RecordFile& file, int64_t k, FileRecord& record);
int TryReadExtDescRecord(RecordFile& file, int64_t k, ExtDescRecord& record);
