/*
 * Lays a CommitHeader out at fixed offsets in one FileRecord and reads it back, so encoder and
 * decoder must agree offset for offset. Encoding stores the checksum last, since it covers all the
 * bytes before it; decoding tests magic, checksum and flag bytes before it fills in a field, and
 * the counts after that. The functions at the end turn those counts into block positions in the
 * live .FBE.
 */
#include "pass/commit_header.h"

#include <algorithm>
#include <array>

#include "util/checksum.h"

namespace {

// The first byte can never start a listing record (a name is at most 12
// characters long), so a listing left under the name by anything else is
// never taken for a header. The last byte is the layout's version.
constexpr std::array<uint8_t, 8> Magic = {0xFF, 'Z', 'E', 'L', 'K', '$', 'B', 2};
constexpr size_t SumOffset = 136;  // the header's own checksum, of bytes 0 to 135

// The low half sits at the lower offset, as SetU64 writes it.
uint64_t GetU64(const uint8_t* b, size_t off) {
  return uint64_t(GetU32(b, off)) | (uint64_t(GetU32(b, off + 4)) << 32);
}
void SetU64(uint8_t* b, size_t off, uint64_t v) {
  SetU32(b, off, uint32_t(v));
  SetU32(b, off + 4, uint32_t(v >> 32));
}
int64_t GetI64(const uint8_t* b, size_t off) { return int64_t(GetU64(b, off)); }
void SetI64(uint8_t* b, size_t off, int64_t v) { SetU64(b, off, uint64_t(v)); }

// A mark takes 24 bytes: the one at 72 ends where the one at 96 starts, and that one ends at 120,
// where ListingSum begins.
void PutMark(uint8_t* b, size_t off, const LiveFileMark& m) {
  SetU64(b, off, m.Device);
  SetU64(b, off + 8, m.Inode);
  SetI64(b, off + 16, m.Bytes);
}
LiveFileMark GetMark(const uint8_t* b, size_t off) {
  return LiveFileMark{GetU64(b, off), GetU64(b, off + 8), GetI64(b, off + 16)};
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
  SetI64(b, 16, h.Records);
  SetI64(b, 24, h.TableRecords);
  SetI64(b, 32, h.PackBlocks);
  SetI64(b, 40, h.InPlace);
  SetI64(b, 48, h.OverflowAt);
  SetI64(b, 56, h.CutAt);
  SetI64(b, 64, h.CutIfBytes);
  PutMark(b, 72, h.Listing);
  PutMark(b, 96, h.ExtDesc);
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
  if (b[8] > Copied || b[9] > 1 || b[10] > 1) return false;
  h.Phase = b[8];
  h.Pack = b[9] == 1;
  h.Sorted = b[10] == 1;
  h.Records = GetI64(b, 16);
  h.TableRecords = GetI64(b, 24);
  h.PackBlocks = GetI64(b, 32);
  h.InPlace = GetI64(b, 40);
  h.OverflowAt = GetI64(b, 48);
  h.CutAt = GetI64(b, 56);
  h.CutIfBytes = GetI64(b, 64);
  h.Listing = GetMark(b, 72);
  h.ExtDesc = GetMark(b, 96);
  h.ListingSum = GetU64(b, 120);
  h.PackSum = GetU64(b, 128);
  // A false from here leaves h already overwritten, so h may be used only after true. InPlace <=
  // PackBlocks keeps the overflow count from going negative.
  return h.Records >= 0 && h.TableRecords >= 0 && h.PackBlocks >= 0 && h.InPlace >= 0 &&
         h.InPlace <= h.PackBlocks && h.OverflowAt >= 0;
}

// With InPlace 3 and OverflowAt 10, block 2 stays 2, block 3 becomes 10 and block 4 becomes 11. A
// negative k, such as an end-of-chain -1, passes through unchanged.
int32_t LiveBlockNumber(const CommitHeader& h, int32_t k) {
  if (k < 0 || k < h.InPlace) return k;
  return static_cast<int32_t>(h.OverflowAt + (k - h.InPlace));
}

// With InPlace 3 and OverflowAt 10, 5 pack blocks need 12; 3 need just 3, and OverflowAt is
// ignored.
int64_t ExtDescBlocksNeeded(const CommitHeader& h) {
  return h.PackBlocks > h.InPlace ? h.OverflowAt + (h.PackBlocks - h.InPlace) : h.InPlace;
}
