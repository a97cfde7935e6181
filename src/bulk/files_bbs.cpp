/*
 * Turns area words into area positions and reads a listing in runs of records. BeginRecordRun must
 * come before NextRunRecord, which hands out one record per call and refills the reader's buffer
 * when the run is used up.
 */
#include "bulk/files_bbs.h"

#include "host/files/record_run.h"

namespace {

constexpr int64_t RecordsPerRun = 256;

}  // namespace

bool SelectAreas(ToolBbs& bbs, const std::vector<std::string>& words, std::vector<int64_t>& areas, std::string& error) {
  areas.clear();
  if (words.empty()) {
    for (int64_t k = 0; k < bbs.AreaCount; ++k) areas.push_back(k);
    return true;
  }
  for (const std::string& word : words) {
    int64_t found = FindToolArea(bbs, word);
    if (found < 0) {
      error = "no area " + word + " (zelk-show lists the areas)";
      return false;
    }
    areas.push_back(found);
  }
  return true;
}

std::string AreaLabel(int64_t k, const AreaRecord& area) {
  return "area " + std::to_string(k + 1) + " (" + area.ListingName().Str() + ")";
}

void BeginRecordRun(RecordRunReader& reader, RecordFile& file, uint32_t recordSize) {
  reader = RecordRunReader{};
  reader.File = &file;
  reader.RecordSize = recordSize;
  reader.Buffer.resize(size_t(RecordsPerRun) * recordSize);
}

const uint8_t* NextRunRecord(RecordRunReader& reader) {
  // With 300 records the first read holds positions 0 to 255; at Next 256 the second holds the
  // last 44.
  if (reader.Next >= reader.First + reader.Held) {
    reader.First = reader.Next;
    reader.Held = 0;
    // An error is kept until the records read along with it have been handed out, then ends the
    // run.
    if (reader.Error != 0) return nullptr;
    reader.Error = TryReadRecordRun(*reader.File, reader.First, RecordsPerRun, reader.Buffer.data(), reader.Held);
    if (reader.Held == 0) return nullptr;
  }
  const uint8_t* record = reader.Buffer.data() + size_t(reader.Next - reader.First) * reader.RecordSize;
  ++reader.Next;
  return record;
}
