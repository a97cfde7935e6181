#include "bbsdata/record_fields.h"

#include <algorithm>
#include <array>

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

bool SameBytes(const FileRecord& a, const FileRecord& b, const ByteRange& f) {
  return std::equal(a.Bytes.begin() + f.Offset, a.Bytes.begin() + f.Offset + f.Width, b.Bytes.begin() + f.Offset);
}

}  // namespace

FieldSet ChangedFields(const FileRecord& asRead, const FileRecord& treated) {
  FieldSet changed = 0;
  for (size_t k = 0; k < Fields.size(); ++k) {
    if (!SameBytes(asRead, treated, Fields[k])) changed = FieldSet(changed | (1u << k));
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
  for (size_t k = 0; k < Fields.size(); ++k) {
    if ((fields & (1u << k)) == 0) continue;
    if (!ranges.empty() && ranges.back().Offset + ranges.back().Width == Fields[k].Offset) {
      ranges.back().Width += Fields[k].Width;
    } else {
      ranges.push_back(Fields[k]);
    }
  }
  return ranges;
}

void WriteChangedFields(RecordFile& listing, int64_t k, const FileRecord& asRead, const FileRecord& treated) {
  WriteFields(listing, k, ChangedFields(asRead, treated), treated);
}

void WriteFields(RecordFile& listing, int64_t k, FieldSet fields, const FileRecord& record) {
  int64_t start = k * int64_t(FileRecord::Size);
  for (const ByteRange& r : FieldRanges(fields)) {
    WriteBytesAt(listing, start + r.Offset, record.Bytes.data() + r.Offset, r.Width);
  }
}
