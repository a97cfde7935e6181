// A reference model of what one maintenance run leaves in an area's
// listing and extended descriptions, written from the rules of the formats
// and of the pass, not from the program's pass: pure functions from the
// files' bytes and the options to the bytes expected afterwards. The suite
// and the soak compare it byte for byte with what the real program leaves.
//
// It covers a quiet BBS (nothing appended while the run works), one area,
// no imports and no file checks except the offline flag of files that are
// all absent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct MaintOptions {
  bool Sort = false;  // /S:f,x
  int SortField = 0;  // 0 name, 1 size, 2 file date, 3 downloads
  bool Descending = false;
  bool Pack = false;     // /E
  bool Format = false;   // /F
  bool Strip = false;    // /CR
  bool Caps = false;     // /DU
  bool Offline = false;  // /CO, every listed file absent
};

// The program's command-line words for the options ("/S:1,-", "/E", ...).
std::vector<std::string> OptionWords(const MaintOptions& options);
// The same joined by blanks, for messages.
std::string OptionText(const MaintOptions& options);

struct AreaBytes {
  std::string Listing;  // <L>.FB
  std::string ExtDesc;  // <L>.FBE
};

// What a run with these options leaves, for the listing and extended
// descriptions given.
AreaBytes ExpectedAfterRun(const AreaBytes& before, const MaintOptions& options);

// The order that the sort leaves the entries in: entry numbers from 0 of
// the keys given, for the name field (keys are the names' bytes) or for a
// number field (keys are signed 32-bit values).
std::vector<int> SortedNameOrder(const std::vector<std::string>& names, bool descending);
std::vector<int> SortedNumberOrder(const std::vector<int32_t>& numbers, bool descending);

// The whole text a reader sees for a listing record (its description, then
// the lines of its chain's blocks, one per line) in these blocks.
std::string ShownText(const std::string& record, const std::string& blocks);

// The layouts the model relies on.
constexpr size_t RecordSize = 145;
constexpr size_t BlockSize = 257;
constexpr size_t NameAt = 0, NameCapacity = 12;
constexpr size_t DescriptionAt = 13, TextCapacity = 45;
constexpr size_t ExtStartAt = 59, SizeAt = 63, UploadDateAt = 67, FileDateAt = 71;
constexpr size_t FlagsAt = 79, PointsAt = 80, DownloadsAt = 82, UploaderAt = 84, UploaderCapacity = 36;
constexpr size_t OwnerAt = 0, FirstLineAt = 13, LineStride = 46, LinesPerBlock = 5, NextBlockAt = 243;
constexpr uint8_t OfflineBit = 0x10;

// Little-endian fields of a record held in a string.
int32_t GetInt32(const std::string& bytes, size_t at);
void PutInt32(std::string& bytes, size_t at, int32_t value);
uint16_t GetUint16(const std::string& bytes, size_t at);
void PutUint16(std::string& bytes, size_t at, uint16_t value);

// The name of a record field at a byte offset, for messages ("Description",
// "Lines[3]", ...).
std::string ListingFieldAt(size_t offsetInRecord);
std::string BlockFieldAt(size_t offsetInBlock);

}  // namespace model
