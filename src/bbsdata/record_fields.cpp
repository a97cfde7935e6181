#include "bbsdata/record_fields.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runerror/record_io.h"

namespace {

// The layout of a FileRecord, field by field, in byte order.
constexpr std::array<ByteRange, 12> Fields = {{
    {0, 13},    // Name
    {13, 46},   // Description
    {59, 4},    // ExtDescStart
    {63, 4},    // Size
    {67, 4},    // UploadDate
    {71, 4},    // FileDate
    {75, 4},    // not interpreted
    {79, 1},    // Flags
    {80, 2},    // Points
    {82, 2},    // Downloads
    {84, 37},   // Uploader
    {121, 24},  // not interpreted
}};
static_assert(Fields.back().Offset + Fields.back().Width == FileRecord::Size);

// The field that each byte of a record belongs to.
constexpr std::array<uint8_t, FileRecord::Size> FieldOfByte = [] {
  std::array<uint8_t, FileRecord::Size> field{};
  for (size_t k = 0; k < Fields.size(); ++k) {
    for (uint32_t b = Fields[k].Offset; b < Fields[k].Offset + Fields[k].Width; ++b) field[b] = uint8_t(k);
  }
  return field;
}();

// The first byte at or after `from` where the records differ, or Size;
// compared eight bytes at a time, since a pass changes few of them.
size_t FirstDifference(const FileRecord& a, const FileRecord& b, size_t from) {
  size_t at = from;
  for (; at + 8 <= FileRecord::Size; at += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.Bytes.data() + at, 8);
    std::memcpy(&y, b.Bytes.data() + at, 8);
    if (x != y) break;
  }
  while (at < FileRecord::Size && a.Bytes[at] == b.Bytes[at]) ++at;
  return at;
}

// The run of neighbouring fields of the set that starts at field k or
// after it, with k moved past it; Width 0 when there is none.
ByteRange NextRange(FieldSet fields, size_t& k) {
  while (k < Fields.size() && (fields & (1u << k)) == 0) ++k;
  ByteRange range{};
  if (k < Fields.size()) range.Offset = Fields[k].Offset;
  for (; k < Fields.size() && (fields & (1u << k)) != 0; ++k) range.Width += Fields[k].Width;
  return range;
}

}  // namespace

FieldSet ChangedFields(const FileRecord& asRead, const FileRecord& treated) {
  FieldSet changed = 0;
  // From each difference found on to the end of its field, which is then known changed.
  for (size_t at = FirstDifference(asRead, treated, 0); at < FileRecord::Size;) {
    const ByteRange& field = Fields[FieldOfByte[at]];
    changed = FieldSet(changed | (1u << FieldOfByte[at]));
    at = FirstDifference(asRead, treated, field.Offset + field.Width);
  }
  return changed;
}

FileRecord MergeFields(const FileRecord& ours, FieldSet changed, const FileRecord& theirs) {
  // Field by field rather than through FieldRanges: it runs for every record
  // of every commit, and joining neighbours saves nothing in memory.
  FileRecord merged = theirs;
  for (size_t k = 0; k < Fields.size(); ++k) {
    if ((changed & (1u << k)) == 0) continue;
    const ByteRange& r = Fields[k];
    std::copy(ours.Bytes.begin() + r.Offset, ours.Bytes.begin() + r.Offset + r.Width, merged.Bytes.begin() + r.Offset);
  }
  return merged;
}

std::vector<ByteRange> FieldRanges(FieldSet fields) {
  std::vector<ByteRange> ranges;
  size_t k = 0;
  for (ByteRange r = NextRange(fields, k); r.Width != 0; r = NextRange(fields, k)) ranges.push_back(r);
  return ranges;
}

void WriteChangedFields(RecordFile& listing, int64_t k, const FileRecord& asRead, const FileRecord& treated) {
  WriteFields(listing, k, ChangedFields(asRead, treated), treated);
}

void WriteFields(RecordFile& listing, int64_t k, FieldSet fields, const FileRecord& record) {
  int64_t start = k * int64_t(FileRecord::Size);
  // Run by run, without the list FieldRanges makes: this is done for every record.
  size_t field = 0;
  for (ByteRange r = NextRange(fields, field); r.Width != 0; r = NextRange(fields, field)) {
    WriteBytesAt(listing, start + r.Offset, record.Bytes.data() + r.Offset, r.Width);
  }
}
