// The fields of a FileRecord as byte ranges, for writing back only what a
// pass changed: the BBS rewrites records in place while the program runs
// (a download count), and every field the pass left as it read it must
// keep the BBS's value, not the one the pass read.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/listing_records.h"
#include "host/files/record_file.h"

// One bit per field of the layout, the bytes no one interprets included.
using FieldSet = uint16_t;
// The start pointer of the extended description, the third field.
constexpr FieldSet ExtDescStartField = FieldSet(1u << 2);

struct ByteRange {
  uint32_t Offset = 0;
  uint32_t Width = 0;
};

// The fields whose bytes differ between the record as read and as treated.
FieldSet ChangedFields(const FileRecord& asRead, const FileRecord& treated);
// The fields of `changed` from ours, every other field from theirs.
FileRecord MergeFields(const FileRecord& ours, FieldSet changed, const FileRecord& theirs);
// The byte ranges of the fields of the set, neighbours joined, in order.
std::vector<ByteRange> FieldRanges(FieldSet fields);

// Writes record k back in place with only the fields the pass changed, one
// write per run of neighbouring fields; a record left as read is not
// written at all. Every other field keeps what is on disk, whoever wrote it.
void WriteChangedFields(RecordFile& listing, int64_t k, const FileRecord& asRead, const FileRecord& treated);
// Writes the given fields of the record at position k, in place.
void WriteFields(RecordFile& listing, int64_t k, FieldSet fields, const FileRecord& record);
