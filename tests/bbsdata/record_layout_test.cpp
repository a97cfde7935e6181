// The byte layouts of the BBS's records, pinned independently of the record
// accessors: each field's bytes are put at the offset the BBS's format gives,
// with a byte writer of the test's own, and the accessor must read them; each
// setter must change those bytes and no other.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "bbsdata/listing_records.h"

namespace {

constexpr uint8_t Filler = 0xA5;  // what the bytes around a field hold

// Little-endian, one byte after another, as the files store integers.
template <typename Record>
void PutLittle(Record& r, size_t offset, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i) r.Bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A length byte, then the characters.
template <typename Record>
void PutCounted(Record& r, size_t offset, const std::string& text) {
  r.Bytes.at(offset) = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) r.Bytes.at(offset + 1 + i) = static_cast<uint8_t>(text[i]);
}

template <typename Record>
Record Filled() {
  Record r;
  r.Bytes.fill(Filler);
  return r;
}

// Distinct characters, so that a field read one byte off shows.
std::string Letters(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += static_cast<char>('A' + i % 26 + (i / 26 % 2) * 32);
  return text;
}

template <typename Record>
struct IntField {
  const char* Name;
  size_t Offset;
  size_t Width;
  bool Signed;
  std::function<int64_t(const Record&)> Get;
  std::function<void(Record&, int64_t)> Set;  // empty for a field the program never writes
};

template <typename Record>
struct TextField {
  const char* Name;
  size_t Offset;
  size_t Capacity;  // characters that fit before the next field
  std::function<CountedString(const Record&)> Get;
  std::function<void(Record&, const CountedString&)> Set;
};

// The stored value with every byte distinct and the top bit set, read back
// as the field's type reads it.
uint64_t RawValue(size_t width) { return 0x8FEDCBA987654321ull >> (64 - 8 * width); }
int64_t ReadBack(uint64_t raw, size_t width, bool isSigned) {
  if (!isSigned) return static_cast<int64_t>(raw);
  return static_cast<int64_t>(raw) - (int64_t{1} << (8 * width));
}

template <typename Record>
void CheckIntFields(const std::vector<IntField<Record>>& fields) {
  for (const IntField<Record>& f : fields) {
    SCOPED_TRACE(f.Name);
    uint64_t raw = RawValue(f.Width);
    Record stored = Filled<Record>();
    PutLittle(stored, f.Offset, f.Width, raw);
    EXPECT_EQ(f.Get(stored), ReadBack(raw, f.Width, f.Signed));
    if (!f.Set) continue;
    Record written = Filled<Record>();
    f.Set(written, ReadBack(raw, f.Width, f.Signed));
    EXPECT_EQ(written.Bytes, stored.Bytes);
  }
}

template <typename Record>
void CheckTextFields(const std::vector<TextField<Record>>& fields) {
  for (const TextField<Record>& f : fields) {
    SCOPED_TRACE(f.Name);
    std::string full = Letters(f.Capacity);
    Record stored = Filled<Record>();
    PutCounted(stored, f.Offset, full);
    EXPECT_EQ(f.Get(stored).Str(), full);
    Record shorter = Filled<Record>();
    PutCounted(shorter, f.Offset, "ab");
    EXPECT_EQ(f.Get(shorter).Str(), "ab");
    if (!f.Set) continue;
    // A text longer than the field is cut to it, and the next field's bytes
    // stay as they were.
    Record written = Filled<Record>();
    f.Set(written, CountedString(full + "xyz"));
    EXPECT_EQ(written.Bytes, stored.Bytes);
    // Bytes beyond a shorter text keep what they held.
    Record rewritten = stored;
    f.Set(rewritten, CountedString("ab"));
    Record expected = stored;
    PutCounted(expected, f.Offset, "ab");
    EXPECT_EQ(rewritten.Bytes, expected.Bytes);
  }
}

}  // namespace

TEST(RecordLayout, RecordSizes) {
  EXPECT_EQ(sizeof(ConfigRecord), 7076u);
  EXPECT_EQ(sizeof(AreaRecord), 411u);
  EXPECT_EQ(sizeof(FileRecord), 145u);
  EXPECT_EQ(sizeof(ExtDescRecord), 257u);
  EXPECT_EQ(sizeof(ArchiverTableRecord), 3470u);
  EXPECT_EQ(ArchiverTableRecord::EntrySize, 347u);
}

TEST(RecordLayout, ConfigRecord) {
  CheckIntFields<ConfigRecord>({
      {"SwapToEms", 1572, 1, false, [](auto& r) { return r.SwapToEms(); }, {}},
      {"PointsMode", 6765, 1, false, [](auto& r) { return r.PointsMode(); },
       [](auto& r, int64_t v) { r.SetPointsMode(static_cast<uint8_t>(v)); }},
      {"KbPerPoint", 6770, 2, false, [](auto& r) { return r.KbPerPoint(); },
       [](auto& r, int64_t v) { r.SetKbPerPoint(static_cast<uint16_t>(v)); }},
  });
  // DataPath has no field behind it that the program reads; a full-length
  // path shows that it starts at offset 2.
  CheckTextFields<ConfigRecord>({
      {"DataPath", 2, 255, [](auto& r) { return r.DataPath(); }, [](auto& r, auto& s) { r.SetDataPath(s); }},
  });
}

TEST(RecordLayout, AreaRecord) {
  CheckTextFields<AreaRecord>({
      {"AreaName", 0, 40, [](auto& r) { return r.AreaName(); }, [](auto& r, auto& s) { r.SetAreaName(s); }},
      {"ListingName", 41, 17, [](auto& r) { return r.ListingName(); }, [](auto& r, auto& s) { r.SetListingName(s); }},
      {"FilePath", 59, 45, [](auto& r) { return r.FilePath(); }, [](auto& r, auto& s) { r.SetFilePath(s); }},
      {"ListingPath", 328, 82, [](auto& r) { return r.ListingPath(); }, [](auto& r, auto& s) { r.SetListingPath(s); }},
  });
  CheckIntFields<AreaRecord>({
      {"AreaFlags", 105, 1, false, [](auto& r) { return r.AreaFlags(); },
       [](auto& r, int64_t v) { r.SetAreaFlags(static_cast<uint8_t>(v)); }},
  });
  AreaRecord area;
  area.Bytes[105] = 0x08;
  EXPECT_TRUE(area.CdRom());
  area.Bytes[105] = 0xF7;  // every bit but CD-ROM
  EXPECT_FALSE(area.CdRom());
}

TEST(RecordLayout, FileRecord) {
  CheckTextFields<FileRecord>({
      {"Name", 0, 12, [](auto& r) { return r.Name(); }, [](auto& r, auto& s) { r.SetName(s); }},
      {"Description", 13, 45, [](auto& r) { return r.Description(); }, [](auto& r, auto& s) { r.SetDescription(s); }},
      {"Uploader", 84, 36, [](auto& r) { return r.Uploader(); }, [](auto& r, auto& s) { r.SetUploader(s); }},
  });
  CheckIntFields<FileRecord>({
      {"ExtDescStart", 59, 4, true, [](auto& r) { return r.ExtDescStart(); },
       [](auto& r, int64_t v) { r.SetExtDescStart(static_cast<int32_t>(v)); }},
      {"Size", 63, 4, true, [](auto& r) { return r.FileSize(); },
       [](auto& r, int64_t v) { r.SetFileSize(static_cast<int32_t>(v)); }},
      {"UploadDate", 67, 4, false, [](auto& r) { return r.UploadDate(); },
       [](auto& r, int64_t v) { r.SetUploadDate(static_cast<uint32_t>(v)); }},
      {"FileDate", 71, 4, false, [](auto& r) { return r.FileDate(); },
       [](auto& r, int64_t v) { r.SetFileDate(static_cast<uint32_t>(v)); }},
      {"Flags", 79, 1, false, [](auto& r) { return r.Flags(); },
       [](auto& r, int64_t v) { r.SetFlags(static_cast<uint8_t>(v)); }},
      {"Points", 80, 2, false, [](auto& r) { return r.Points(); },
       [](auto& r, int64_t v) { r.SetPoints(static_cast<uint16_t>(v)); }},
      {"Downloads", 82, 2, false, [](auto& r) { return r.Downloads(); },
       [](auto& r, int64_t v) { r.SetDownloads(static_cast<uint16_t>(v)); }},
  });
  EXPECT_EQ(FlagOffline, 0x10);
}

TEST(RecordLayout, ExtDescRecord) {
  std::vector<TextField<ExtDescRecord>> texts = {
      {"OwnerName", 0, 12, [](auto& r) { return r.OwnerName(); }, [](auto& r, auto& s) { r.SetOwnerName(s); }},
  };
  const size_t lineOffsets[] = {13, 59, 105, 151, 197};
  const char* lineNames[] = {"Lines[1]", "Lines[2]", "Lines[3]", "Lines[4]", "Lines[5]"};
  for (int k = 1; k <= 5; ++k) {
    texts.push_back({lineNames[k - 1], lineOffsets[k - 1], 45, [k](auto& r) { return r.Line(k); },
                     [k](auto& r, auto& s) { r.SetLine(k, s); }});
  }
  CheckTextFields<ExtDescRecord>(texts);
  CheckIntFields<ExtDescRecord>({
      {"NextBlock", 243, 4, true, [](auto& r) { return r.NextBlock(); },
       [](auto& r, int64_t v) { r.SetNextBlock(static_cast<int32_t>(v)); }},
  });
}

TEST(RecordLayout, ArchiverTable) {
  for (int k : {1, 2, 10}) {
    SCOPED_TRACE(k);
    size_t base = 347 * static_cast<size_t>(k - 1);
    // The command has room for 239 characters before the next entry.
    std::string extension = Letters(105), command = Letters(239);
    ArchiverTableRecord table = Filled<ArchiverTableRecord>();
    table.Bytes[base] = 0;
    PutCounted(table, base + 1, extension);
    PutCounted(table, base + 107, command);
    EXPECT_FALSE(table.Active(k));
    EXPECT_EQ(table.Extension(k).Str(), extension);
    EXPECT_EQ(table.ExtractCommand(k).Str(), command);
    table.Bytes[base] = 1;
    EXPECT_TRUE(table.Active(k));
    PutCounted(table, base + 1, "ZIP");
    EXPECT_EQ(table.Extension(k).Str(), "ZIP");
  }
  // Each entry reads its own bytes only.
  ArchiverTableRecord table{};
  PutCounted(table, 347 * 2 + 1, "ARJ");
  EXPECT_EQ(table.Extension(2).Str(), "");
  EXPECT_EQ(table.Extension(3).Str(), "ARJ");
  EXPECT_EQ(table.Extension(4).Str(), "");
}
