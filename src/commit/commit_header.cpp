#include "commit/commit_header.h"

#include <algorithm>
#include <array>

#include "util/checksum.h"

namespace {

// The first byte can never start a listing record (a name is at most 12
// characters long), so a listing left under the name by anything else is
// never taken for a header. The last byte is the layout's version.
constexpr std::array<uint8_t, 8> Magic = {0xFF, 'Z', 'E', 'L', 'K', '$', 'B', 3};
constexpr size_t SumOffset = 136;  // the header's own checksum, of bytes 0 to 135
constexpr uint8_t LastPhase = Pointed;

uint64_t GetU64(const uint8_t* b, size_t off) {
  return uint64_t(GetU32(b, off)) | (uint64_t(GetU32(b, off + 4)) << 32);
}
void SetU64(uint8_t* b, size_t off, uint64_t v) {
  SetU32(b, off, uint32_t(v));
  SetU32(b, off + 4, uint32_t(v >> 32));
}
int64_t GetI64(const uint8_t* b, size_t off) { return int64_t(GetU64(b, off)); }
void SetI64(uint8_t* b, size_t off, int64_t v) { SetU64(b, off, uint64_t(v)); }

// Counts are kept in 32 bits: a record file of 2^31 records is beyond any BBS.
void PutMark(uint8_t* b, size_t off, const LiveFileMark& m) {
  SetU64(b, off, m.Device);
  SetU64(b, off + 8, m.Inode);
  SetI64(b, off + 16, m.Bytes);
  SetU64(b, off + 24, m.Born);
}
LiveFileMark GetMark(const uint8_t* b, size_t off) {
  return LiveFileMark{GetU64(b, off), GetU64(b, off + 8), GetI64(b, off + 16), GetU64(b, off + 24)};
}

uint64_t HeaderSum(const FileRecord& r) { return ChainSum(0, r.Bytes.data(), SumOffset); }

}  // namespace

FileRecord EncodeHeader(const CommitHeader& h) {
  FileRecord r;
  uint8_t* b = r.Bytes.data();
  std::copy(Magic.begin(), Magic.end(), b);
  b[8] = h.Phase;
  b[9] = h.Pack ? 1 : 0;
  b[10] = h.Sorted ? 1 : 0;
  b[11] = h.Move ? 1 : 0;
  SetI32(b, 12, int32_t(h.Records));
  SetI32(b, 16, int32_t(h.TableRecords));
  SetI32(b, 20, int32_t(h.ImageRecords));
  SetI32(b, 24, int32_t(h.MapRecords));
  SetI32(b, 28, int32_t(h.PackBlocks));
  SetI32(b, 32, int32_t(h.StagingAt));
  SetI32(b, 36, int32_t(h.CutAt));
  SetI64(b, 40, h.CutIfBytes);
  SetI32(b, 48, int32_t(h.KeptBlocks));
  SetI32(b, 52, int32_t(h.GapAt));
  PutMark(b, 56, h.Listing);
  PutMark(b, 88, h.ExtDesc);
  SetU64(b, 120, h.ListingSum);
  SetU64(b, 128, h.PackSum);
  SetU64(b, SumOffset, HeaderSum(r));
  return r;
}

bool HasCommitMagic(const FileRecord& r) { return std::equal(Magic.begin(), Magic.end(), r.Bytes.begin()); }

bool DecodeHeader(const FileRecord& r, CommitHeader& h) {
  const uint8_t* b = r.Bytes.data();
  if (!std::equal(Magic.begin(), Magic.end(), b)) return false;
  if (GetU64(b, SumOffset) != HeaderSum(r)) return false;
  if (b[8] > LastPhase || b[9] > 1 || b[10] > 1 || b[11] > 1) return false;
  h.Phase = b[8];
  h.Pack = b[9] == 1;
  h.Sorted = b[10] == 1;
  h.Move = b[11] == 1;
  h.Records = GetI32(b, 12);
  h.TableRecords = GetI32(b, 16);
  h.ImageRecords = GetI32(b, 20);
  h.MapRecords = GetI32(b, 24);
  h.PackBlocks = GetI32(b, 28);
  h.StagingAt = GetI32(b, 32);
  h.CutAt = GetI32(b, 36);
  h.CutIfBytes = GetI64(b, 40);
  h.KeptBlocks = GetI32(b, 48);
  h.GapAt = GetI32(b, 52);
  h.Listing = GetMark(b, 56);
  h.ExtDesc = GetMark(b, 88);
  h.ListingSum = GetU64(b, 120);
  h.PackSum = GetU64(b, 128);
  return h.Records >= 0 && h.TableRecords >= 0 && h.ImageRecords >= 0 && h.MapRecords >= 0 && h.PackBlocks >= 0 &&
         h.GapAt >= 0 && h.GapAt <= h.StagingAt && h.KeptBlocks >= 0 && h.CutAt >= -1;
}

int32_t StagedBlockNumber(const CommitHeader& h, int32_t k) {
  return k < 0 ? k : static_cast<int32_t>(h.StagingAt + k);
}

int64_t ExtDescBlocksNeeded(const CommitHeader& h) {
  if (h.PackBlocks == 0) return 0;
  // Once pointed and cut, the staged copy is gone and the final chains end
  // where the cut was made.
  if (h.Phase == Pointed && h.Move && h.CutAt >= 0) return h.CutAt;
  return h.StagingAt + h.PackBlocks;
}
