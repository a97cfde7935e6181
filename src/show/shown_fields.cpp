/*
 * Pairs each text with its field's name and capacity, so that one length rule serves all fields.
 * The builders hand over the text uncut, because Overlong needs the claimed length; cutting is
 * left to Shown.
 */
#include "show/shown_fields.h"

// With a capacity of 12, a text of 40 is cut to characters 1 to 12, while one of exactly 12 passes
// unchanged.
CountedString Shown(const TextField& field) { return Overlong(field) ? field.Text.Sub(1, field.Capacity) : field.Text; }

bool Overlong(const TextField& field) { return field.Text.Size() > field.Capacity; }

TextField FileNameField(const FileRecord& record) { return {"name", record.Name(), FileRecord::NameCapacity}; }

TextField DescriptionField(const FileRecord& record) {
  return {"description", record.Description(), FileRecord::DescriptionCapacity};
}

TextField UploaderField(const FileRecord& record) { return {"uploader", record.Uploader(), FileRecord::UploaderCapacity}; }

// k counts from 1, as the listing's loops pass it.
TextField ExtLineField(const ExtDescRecord& block, int k) {
  return {"extended line", block.Line(k), ExtDescRecord::LineCapacity};
}

TextField AreaNameField(const AreaRecord& area) { return {"area name", area.AreaName(), AreaRecord::AreaNameCapacity}; }

std::vector<TextField> FileTextFields(const FileRecord& record) {
  return {FileNameField(record), DescriptionField(record), UploaderField(record)};
}

std::vector<TextField> AreaTextFields(const AreaRecord& area) {
  return {AreaNameField(area),
          {"listing name", area.ListingName(), AreaRecord::ListingNameCapacity},
          {"file path", area.FilePath(), AreaRecord::FilePathCapacity},
          {"listing path", area.ListingPath(), AreaRecord::ListingPathCapacity}};
}
