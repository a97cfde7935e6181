// Writing back only what a pass changed: the fields, their byte ranges,
// and a record on disk whose other fields another program rewrote.
#include "bbsdata/record_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runerror/record_io.h"
#include "testlib/bbs_builder.h"
#include "testlib/temp_dir.h"

namespace {

FileRecord Patterned(uint8_t seed) {
  FileRecord r;
  for (size_t b = 0; b < FileRecord::Size; ++b) r.Bytes[b] = static_cast<uint8_t>(seed + b);
  return r;
}

TEST(RecordFields, ChangedFieldsAndTheirRanges) {
  FileRecord read = Patterned(1);
  FileRecord treated = read;
  EXPECT_EQ(ChangedFields(read, treated), 0);
  EXPECT_TRUE(FieldRanges(0).empty());
  treated.SetFileSize(7);   // Size, 63..66
  treated.Bytes[68] ^= 1;   // UploadDate, next to it
  treated.Bytes[80] ^= 1;   // Points
  treated.Bytes[130] ^= 1;  // the bytes no one interprets
  std::vector<ByteRange> ranges = FieldRanges(ChangedFields(read, treated));
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].Offset, 63u);
  EXPECT_EQ(ranges[0].Width, 8u);
  EXPECT_EQ(ranges[1].Offset, 80u);
  EXPECT_EQ(ranges[1].Width, 2u);
  EXPECT_EQ(ranges[2].Offset, 121u);
  EXPECT_EQ(ranges[2].Width, 24u);
  // Every field on its own covers the record once.
  size_t covered = 0;
  for (const ByteRange& r : FieldRanges(0xFFFF)) covered += r.Width;
  EXPECT_EQ(covered, FileRecord::Size);
}

// Whichever one or two bytes differ, the changed fields are exactly those
// that hold them: at either end of a field, of the record and of each
// eight bytes compared together.
TEST(RecordFields, ChangedFieldsAreTheFieldsOfEveryDifferingByte) {
  std::vector<FieldSet> fieldOf(FileRecord::Size);
  for (size_t k = 0; k < 12; ++k) {
    for (const ByteRange& r : FieldRanges(FieldSet(1u << k))) {
      for (size_t b = r.Offset; b < r.Offset + r.Width; ++b) fieldOf[b] = FieldSet(1u << k);
    }
  }
  FileRecord read = Patterned(3);
  for (size_t first = 0; first < FileRecord::Size; ++first) {
    for (size_t second = first; second < FileRecord::Size; ++second) {
      FileRecord treated = read;
      treated.Bytes[first] ^= 0x80;
      treated.Bytes[second] ^= 0x01;
      ASSERT_EQ(ChangedFields(read, treated), fieldOf[first] | fieldOf[second]) << first << ", " << second;
    }
  }
}

TEST(RecordFields, TheBbssFieldsSurviveAMergeAndAWriteBack) {
  FileRecord read = Patterned(1);
  FileRecord treated = read;
  treated.SetDescription("new text");
  FileRecord live = read;
  live.SetDownloads(4242);  // counted by the BBS after the pass read the record
  FileRecord merged = MergeFields(treated, ChangedFields(read, treated), live);
  EXPECT_EQ(merged.Description().Str(), "new text");
  EXPECT_EQ(merged.Downloads(), 4242);

  testlib::TempDir dir;
  setenv("ZELK_DRIVE_R", dir.Root.c_str(), 1);
  testlib::WriteRecords(dir.Root + "/L.FB", std::vector<FileRecord>{Patterned(9), live});
  RecordFile file;
  MustOpenRecordFile(file, "R:\\L.FB", FileRecord::Size);
  WriteChangedFields(file, 1, read, treated);
  WriteChangedFields(file, 0, Patterned(9), Patterned(9));  // nothing changed: nothing written
  CloseRecordFile(file);
  unsetenv("ZELK_DRIVE_R");
  std::vector<FileRecord> after = testlib::ReadRecords<FileRecord>(dir.Root + "/L.FB");
  EXPECT_EQ(after[0].Bytes, Patterned(9).Bytes);
  EXPECT_EQ(after[1].Bytes, merged.Bytes);
}

}  // namespace
