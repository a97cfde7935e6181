/*
 * Reads files in large blocks, either to hash one or to compare two in step. Both loops rely on a
 * block being short only at the end of the file, and on an empty block meaning that nothing is
 * left.
 */
#include "bulk/same_content.h"

#include <xxhash.h>

#include <cstring>
#include <memory>

#include "host/files/content_file.h"
#include "host/io/dos_error.h"

namespace {

constexpr size_t BlockBytes = 1 << 20;  // large reads: the disk, not the calls, sets the pace

// Reads the whole block, or what is left of the file.
int ReadBlock(ContentFile& file, char* buffer, size_t& got) {
  got = 0;
  // One read may give fewer bytes than asked for. Without the loop, equal files read in different
  // pieces would seem to differ.
  while (got < BlockBytes) {
    size_t n = 0;
    if (int err = ReadContent(file, buffer + got, BlockBytes - got, n)) return err;
    if (n == 0) break;
    got += n;
  }
  return DosOk;
}

}  // namespace

int HashContent(const std::string& hostPath, uint64_t& hash) {
  ContentFile file;
  if (int err = OpenContentFile(hostPath, file)) return err;
  std::unique_ptr<char[]> buffer(new char[BlockBytes]);
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  int err = DosOk;
  for (;;) {
    size_t got = 0;
    err = ReadBlock(file, buffer.get(), got);
    if (err != 0 || got == 0) break;
    XXH3_64bits_update(state, buffer.get(), got);
  }
  // After a read error this covers only the blocks before it, so the hash counts only when 0 is
  // returned.
  hash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  CloseContentFile(file);
  return err;
}

int CompareContent(const std::string& a, const std::string& b, bool& same, std::string& failedPath) {
  ContentFile fileA, fileB;
  int err = OpenContentFile(a, fileA);
  if (err != 0) failedPath = a;
  if (err == 0 && (err = OpenContentFile(b, fileB)) != 0) failedPath = b;
  std::unique_ptr<char[]> bufferA(new char[BlockBytes]), bufferB(new char[BlockBytes]);
  same = false;
  while (err == 0) {
    size_t gotA = 0, gotB = 0;
    if ((err = ReadBlock(fileA, bufferA.get(), gotA)) != 0) failedPath = a;
    if (err == 0 && (err = ReadBlock(fileB, bufferB.get(), gotB)) != 0) failedPath = b;
    // The sizes are compared first, so memcmp sees only bytes read in this round. Two equal files
    // of 1 MiB match in round one, and round two gives 0 and 0, which sets same.
    if (err != 0 || gotA != gotB || std::memcmp(bufferA.get(), bufferB.get(), gotA) != 0) break;
    if (gotA == 0) {
      same = true;
      break;
    }
  }
  CloseContentFile(fileA);
  CloseContentFile(fileB);
  return err;
}
