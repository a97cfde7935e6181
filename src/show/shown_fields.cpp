/*
 * Pairs each stored text with its name and the capacity of its field, so that the listing can cut
 * an overlong text while the check reports it. The text is kept uncut in the TextField; only Shown
 * shortens it.
 */
#include "show/shown_fields.h"

// Counted strings start at position 1. With a capacity of 12, a text of 200 characters is cut to
// its first 12.
CountedString Shown(const TextField& field) { return Overlong(field) ? field.Text.Sub(1, field.Capacity) : field.Text; }

bool Overlong(const TextField& field) { return field.Text.Size() > field.Capacity; }

// The viewer reads a length byte as it stands, bounded by the record only,
// so that it can report one that claims more than its field.
namespace {
// The offset is that of the length byte; the characters follow it.
CountedString AsStored(const FileRecord& record, size_t offset) {
  return GetCounted(record.Bytes.data(), FileRecord::Size, offset);
}
}  // namespace

TextField FileNameField(const FileRecord& record) { return {"name", AsStored(record, 0), FileRecord::NameCapacity}; }

TextField DescriptionField(const FileRecord& record) {
  return {"description", AsStored(record, 13), FileRecord::DescriptionCapacity};
}

TextField UploaderField(const FileRecord& record) {
  return {"uploader", AsStored(record, 84), FileRecord::UploaderCapacity};
}

TextField ExtLineField(const ExtDescRecord& block, int k) {
  return {"extended line", GetCounted(block.Bytes.data(), ExtDescRecord::Size, ExtDescRecord::LineOffset(k)),
          ExtDescRecord::LineCapacity};
}

TextField AreaNameField(const AreaRecord& area) { return {"area name", area.AreaName(), AreaRecord::AreaNameCapacity}; }

std::vector<TextField> FileTextFields(const FileRecord& record) {
  return {FileNameField(record), DescriptionField(record), UploaderField(record)};
}

// The order matters: CheckArea takes element 1 as the listing name.
std::vector<TextField> AreaTextFields(const AreaRecord& area) {
  return {AreaNameField(area),
          {"listing name", area.ListingName(), AreaRecord::ListingNameCapacity},
          {"file path", area.FilePath(), AreaRecord::FilePathCapacity},
          {"listing path", area.ListingPath(), AreaRecord::ListingPathCapacity}};
}
