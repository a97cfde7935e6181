#include "bbsdata/block_runs.h"

#include <algorithm>

#include "host/io/dos_error.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"

void BeginChainRead(BlockWindow& window) {
  if (window.Current >= 0) window.StartRun = std::clamp<int64_t>(window.RunSoFar, 1, BlockRunLength);
  window.Held = 0;
  window.Current = -1;
  window.RunSoFar = 0;
  window.RunBroken = false;
}

void ReadChainBlock(BlockWindow& window, RecordFile& file, int64_t k, int64_t blocks, ExtDescRecord& block) {
  bool onwards = window.Current >= 0 && k == window.Current + 1;
  if (window.Current < 0 || (onwards && !window.RunBroken)) ++window.RunSoFar;
  else window.RunBroken = true;
  window.Current = k;
  if (k < window.First || k >= window.First + window.Held) {
    int64_t want = onwards ? BlockRunLength : window.StartRun;
    want = std::min(want, blocks - k);
    window.First = k;
    window.Held = ReadRecordRun(file, k, std::max<int64_t>(want, 1), window.Blocks.data());
    // Fewer bytes than a block: as the single read, error 100.
    if (window.Held < 1) RuntimeError(DosReadError, file.DosName);
  }
  block = window.Blocks[size_t(k - window.First)];
}

void QueueBlockWrite(BlockWrites& writes, RecordFile& file, int64_t k, const ExtDescRecord& block) {
  if (writes.Held > 0 && (k != writes.First + writes.Held || writes.Held == BlockRunLength)) {
    WriteHeldBlocks(writes, file);
  }
  if (writes.Held == 0) writes.First = k;
  writes.Blocks[size_t(writes.Held++)] = block;
}

// One write is one change to the disk: a crash falls before it or after
// it, never between two of its blocks. A power loss takes a write back
// whole, or all of it but what a newer write of whole blocks covers, so
// every block is left as it was or as treated, as with one write a block.
void WriteHeldBlocks(BlockWrites& writes, RecordFile& file) {
  if (writes.Held == 0) return;
  WriteRecordsAt(file, writes.First, writes.Held, writes.Blocks.data());
  writes.Held = 0;
}
