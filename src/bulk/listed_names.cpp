#include "bulk/listed_names.h"

#include "bbsdata/file_index.h"
#include "bbsdata/listing_records.h"
#include "host/io/dos_error.h"

namespace {

// The compared form, without a dot at its end: README. and README name the
// same DOS file.
std::string Key(const CountedString& normalised) {
  std::string key = normalised.Str();
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

std::string Problem(const CountedString& name, int error) {
  return "cannot read " + name.Str() + ": " + DosErrorMeaning(error);
}

// Every record of a file of names; offset 0 of each holds the name.
void AddNamesOf(const CountedString& name, uint32_t recordSize, int64_t skip, ListedNames& listed,
                std::vector<std::string>& problems) {
  RecordFile file;
  if (int err = OpenRecordFileForReading(file, name, recordSize)) {
    if (err != DosFileNotFound) problems.push_back(Problem(name, err));
    return;
  }
  RecordRunReader reader;
  BeginRecordRun(reader, file, recordSize);
  while (const uint8_t* record = NextRunRecord(reader)) {
    if (reader.Next <= skip) continue;
    listed.Names.insert(Key(NormalisedStoredName(GetCountedField(record, 0, FileRecord::NameCapacity))));
  }
  if (reader.Error != 0) problems.push_back(Problem(name, reader.Error));
  CloseQuietly(file);
}

}  // namespace

void CollectListedNames(ToolBbs& bbs, ListedNames& listed, std::vector<std::string>& problems) {
  // Record 0 of the index is its header, never a name.
  AddNamesOf(bbs.Config.DataPath() + "FILES.IDX", IndexRecord::Size, 1, listed, problems);
  AreaRecord area;
  for (int64_t k = 0; k < bbs.AreaCount; ++k) {
    if (!ReadToolArea(bbs, k, area)) break;
    AddNamesOf(ListingFileName(area, ".FB"), FileRecord::Size, 0, listed, problems);
  }
}

bool IsListed(const ListedNames& listed, const CountedString& name) {
  return listed.Names.contains(Key(NormalisedName(name)));
}
