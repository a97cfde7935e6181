/*
 * Opens the BBS's configuration and area file for reading, turns words into area indexes and walks
 * record files through a buffer. OpenFilesBbs comes first, since the area functions work on the
 * open file and the count it leaves in FilesBbs. A walk starts with BeginRecordRun; NextRunRecord
 * then refills the buffer whenever its records are used up.
 */
#include "files/files_bbs.h"

#include <cstring>

#include "host/dos_error.h"
#include "host/record_run.h"
#include "checked/paths.h"
#include "tool/tool_bbs.h"
#include "util/text.h"

namespace {

constexpr int64_t RecordsPerRun = 256;

std::string Named(const char* what, const CountedString& name, int error) {
  return std::string(what) + " " + name.Str() + ": " + DosErrorMeaning(error);
}

int ReadConfig(FilesBbs& bbs, const CountedString& name) {
  RecordFile file;
  int err = OpenRecordFileForReading(file, name, ConfigRecord::Size);
  if (err == 0) err = TryReadRecord(file, bbs.Config.Bytes.data());
  CloseQuietly(file);
  return err;
}

}  // namespace

bool OpenFilesBbs(const std::string& given, FilesBbs& bbs, std::string& error) {
  bbs.Directory = ToolBbsDirectory(given);
  CountedString config = bbs.Directory + "CONFIG.KS";
  if (!FileExists(config)) {
    error = NoBbsText(bbs.Directory);
    return false;
  }
  if (int err = ReadConfig(bbs, config)) {
    error = Named("cannot read", config, err);
    return false;
  }
  CountedString areas = bbs.Config.DataPath() + "FAREAS.DAT";
  int64_t count = 0;
  int err = OpenRecordFileForReading(bbs.AreaFile, areas, AreaRecord::Size);
  if (err == 0) err = TryRecordCount(bbs.AreaFile, count);
  if (err != 0) {
    error = Named("cannot read", areas, err);
    return false;
  }
  // Set only once both the open and the count have succeeded, so a failure leaves the earlier
  // value.
  bbs.AreaCount = count;
  return true;
}

bool ReadFilesArea(FilesBbs& bbs, int64_t k, AreaRecord& area) {
  return TryReadAreaRecord(bbs.AreaFile, k, area) == 0;
}

bool SelectAreas(FilesBbs& bbs, const std::vector<std::string>& words, std::vector<int64_t>& areas,
                 std::string& error) {
  areas.clear();
  if (words.empty()) {
    for (int64_t k = 0; k < bbs.AreaCount; ++k) areas.push_back(k);
    return true;
  }
  for (const std::string& word : words) {
    CountedString wanted = UpperCase(CountedString(word));
    int32_t number = 0;
    int64_t found = -1;
    // A number in range wins over a listing name: with 12 areas, "3" gives index 2 at once, while
    // "40" goes on to the name search.
    if (ParseInteger(wanted, number) && number >= 1 && number <= bbs.AreaCount) found = number - 1;
    AreaRecord area;
    for (int64_t k = 0; found < 0 && k < bbs.AreaCount; ++k) {
      if (ReadFilesArea(bbs, k, area) && UpperCase(area.ListingName()) == wanted) found = k;
    }
    if (found < 0) {
      error = "no area " + word + " (zelk-show lists the areas)";
      return false;
    }
    // Two words for the same area put it in the list twice.
    areas.push_back(found);
  }
  return true;
}

std::string AreaLabel(int64_t k, const AreaRecord& area) {
  return "area " + std::to_string(k + 1) + " (" + area.ListingName().Str() + ")";
}

void BeginRecordRun(RecordRunReader& reader, RecordFile& file, uint32_t recordSize) {
  reader = RecordRunReader{};
  // Only a pointer is kept, so the file must outlive the reader.
  reader.File = &file;
  reader.RecordSize = recordSize;
  reader.Buffer.resize(size_t(RecordsPerRun) * recordSize);
}

const uint8_t* NextRunRecord(RecordRunReader& reader) {
  if (reader.Next >= reader.First + reader.Held) {
    reader.First = reader.Next;
    reader.Held = 0;
    // An earlier read may have failed after bringing some records: those are handed out first, and
    // its error ends the walk here.
    if (reader.Error != 0) return nullptr;
    reader.Error = TryReadRecordRun(*reader.File, reader.First, RecordsPerRun, reader.Buffer.data(),
                                    reader.Held);
    if (reader.Held == 0) return nullptr;
  }
  // The pointer holds only until a refill overwrites the buffer. With First 256 and Next 258 it
  // lies two records in.
  const uint8_t* record = reader.Buffer.data() + size_t(reader.Next - reader.First) * reader.RecordSize;
  ++reader.Next;
  return record;
}
