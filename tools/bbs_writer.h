// Makes the files of a BBS for the tests, the demo and the benchmarks.
// Every record is filled through the program's own record layer, so that
// the offsets of its fields are known in one place only; what is not set
// stays zero, as in a record the BBS has just created.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "bbsdata/file_index.h"
#include "bbsdata/listing_records.h"

namespace bbswriter {

// "FILE.ZIP" -> "FILE    .ZIP": the name part blank-filled to 8, the form
// the listings and the index store.
std::string BlankFilled(const std::string& name);

// CONFIG.KS with its data path and points settings.
ConfigRecord MakeConfig(const std::string& dataPath, uint8_t pointsMode = 0, uint16_t kbPerPoint = 0);

// One record of FAREAS.DAT. The defaults make a single area listed as
// C:\BBS\AREA1 whose files lie in C:\FILES\.
struct AreaSpec {
  std::string Name = "Test area";
  std::string ListingName = "AREA1";
  std::string FilePath = "C:\\FILES\\";
  std::string ListingPath = "C:\\BBS\\";
  uint8_t Flags = 0;
};
AreaRecord MakeArea(const AreaSpec& spec);

// One entry of ARCHIVE.DAT.
struct ArchiverSlot {
  int Number = 1;  // 1 to 10
  bool Active = true;
  std::string Extension;
  std::string Command;
};
// ARCHIVE.DAT with these entries set; the others empty and inactive.
ArchiverTableRecord MakeArchiverTable(const std::vector<ArchiverSlot>& slots = {});
// The entries (extension, command) active in slots 1, 2, ... (at most 10).
std::vector<ArchiverSlot> NumberedSlots(const std::vector<std::pair<std::string, std::string>>& entries);

// FILES.IDX: a header whose SortedRecords is sortedRecords, then one record
// per name (stored as given, cut to 12) with its 0-based area number.
struct IndexName {
  std::string Name;
  int16_t Area = 0;
};
std::vector<IndexRecord> MakeIndex(int16_t sortedRecords, const std::vector<IndexName>& names);

// A listing record with the fields a test usually cares about.
FileRecord MakeFileRecord(const std::string& name, const std::string& description, int32_t extDescStart = -1,
                          int32_t size = 0);
// An extended-description block of up to five lines.
ExtDescRecord MakeExtBlock(const std::string& owner, const std::vector<std::string>& lines, int32_t next);

// The records one after the other, as a record file holds them.
template <typename Record>
std::string RecordBytes(const std::vector<Record>& records) {
  std::string bytes;
  bytes.reserve(records.size() * Record::Size);
  for (const Record& r : records) bytes.append(reinterpret_cast<const char*>(r.Bytes.data()), Record::Size);
  return bytes;
}

// The whole records in bytes; a partial one at the end is left out.
template <typename Record>
std::vector<Record> RecordsOf(const std::string& bytes) {
  std::vector<Record> records(bytes.size() / Record::Size);
  for (size_t i = 0; i < records.size(); ++i) {
    const char* from = bytes.data() + i * Record::Size;
    std::copy(from, from + Record::Size, reinterpret_cast<char*>(records[i].Bytes.data()));
  }
  return records;
}

// Writes a host file afresh (its directory made first); a failure throws
// std::runtime_error naming the file.
void WriteHostFile(const std::string& hostPath, const std::string& bytes);
// The bytes of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);

template <typename Record>
void WriteRecordFile(const std::string& hostPath, const std::vector<Record>& records) {
  WriteHostFile(hostPath, RecordBytes(records));
}

template <typename Record>
std::vector<Record> ReadRecordFile(const std::string& hostPath) {
  return RecordsOf<Record>(ReadHostFile(hostPath));
}

}  // namespace bbswriter
