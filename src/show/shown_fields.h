// The text fields of the records as the viewer shows them. A length byte
// that claims more characters than its field holds (a damaged or foreign
// record) would run into the next fields; the viewer shows the text cut at
// the field, and --check reports it.
#pragma once

#include <vector>

#include "bbsdata/area_file.h"
#include "bbsdata/listing_records.h"
#include "util/counted_string.h"

struct TextField {
  const char* Name;    // "description", "uploader", ...
  CountedString Text;  // as the length byte says, bounded by the record
  int Capacity;        // characters the field holds
};

// The text cut at the field's capacity.
CountedString Shown(const TextField& field);
bool Overlong(const TextField& field);

TextField FileNameField(const FileRecord& record);
TextField DescriptionField(const FileRecord& record);
TextField UploaderField(const FileRecord& record);
TextField ExtLineField(const ExtDescRecord& block, int k);
TextField AreaNameField(const AreaRecord& area);
// Every text field of a listing record, and of an area record.
std::vector<TextField> FileTextFields(const FileRecord& record);
std::vector<TextField> AreaTextFields(const AreaRecord& area);
