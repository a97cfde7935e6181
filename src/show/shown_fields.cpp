#include "show/shown_fields.h"

namespace {

// The capacities the BBS's records give these fields (the length byte and
// that many characters before the next field).
constexpr int UploaderCapacity = 36;
constexpr int AreaNameCapacity = 40;
constexpr int ListingNameCapacity = 17;
constexpr int FilePathCapacity = 45;
constexpr int ListingPathCapacity = 82;

}  // namespace

CountedString Shown(const TextField& field) { return Overlong(field) ? field.Text.Sub(1, field.Capacity) : field.Text; }

bool Overlong(const TextField& field) { return field.Text.Size() > field.Capacity; }

TextField FileNameField(const FileRecord& record) { return {"name", record.Name(), FileRecord::NameCapacity}; }

TextField DescriptionField(const FileRecord& record) {
  return {"description", record.Description(), FileRecord::DescriptionCapacity};
}

TextField UploaderField(const FileRecord& record) { return {"uploader", record.Uploader(), UploaderCapacity}; }

TextField ExtLineField(const ExtDescRecord& block, int k) {
  return {"extended line", block.Line(k), ExtDescRecord::LineCapacity};
}

TextField AreaNameField(const AreaRecord& area) { return {"area name", area.AreaName(), AreaNameCapacity}; }

std::vector<TextField> FileTextFields(const FileRecord& record) {
  return {FileNameField(record), DescriptionField(record), UploaderField(record)};
}

std::vector<TextField> AreaTextFields(const AreaRecord& area) {
  return {AreaNameField(area),
          {"listing name", area.ListingName(), ListingNameCapacity},
          {"file path", area.FilePath(), FilePathCapacity},
          {"listing path", area.ListingPath(), ListingPathCapacity}};
}
