#include "bbsdata/block_cache.h"

#include <algorithm>

#include "host/io/dos_error.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"

namespace {

bool Holds(const CacheWindow& w, int64_t k) { return w.Held > 0 && k >= w.First && k < w.First + w.Held; }
int64_t EndOf(const CacheWindow& w) { return w.First + w.Held; }
uint64_t Bit(int64_t j) { return uint64_t{1} << j; }

CacheWindow* WindowHolding(BlockCache& cache, int64_t k) {
  for (CacheWindow& w : cache.Windows) {
    if (Holds(w, k)) return &w;
  }
  return nullptr;
}

// The block as it is on disk now equals the block as it was read: no one
// else has written it in between.
bool UnchangedSinceRead(const ExtDescRecord& onDisk, const CacheWindow& w, int64_t j) {
  return onDisk.Bytes == w.Read[size_t(j)].Bytes;
}

// One write is one change to the disk: a crash falls before it or after
// it, never between two of its blocks. A power loss takes a write back
// whole, or all of it but what a newer write of whole blocks covers, so
// every block is left as it was or as treated, as with one write a block.
void WriteRun(CacheWindow& w, RecordFile& file, int64_t from, int64_t to) {
  if (to > from) WriteRecordsAt(file, w.First + from, to - from, w.Blocks.data() + from);
}

// The changed blocks from..to-1 of the window, read again just before they
// are written: a block another program rewrote since it was read keeps
// that program's bytes (and the window takes them), the others go out,
// consecutive ones in one call. A block the file no longer holds whole
// is not written either.
void WriteChangedRun(CacheWindow& w, std::vector<ExtDescRecord>& now, RecordFile& file, int64_t from, int64_t to) {
  now.resize(size_t(CacheWindowBlocks));
  int64_t read = ReadRecordRun(file, w.First + from, to - from, now.data());
  int64_t runStart = from;
  for (int64_t j = from; j < to; ++j) {
    bool writable = j - from < read && UnchangedSinceRead(now[size_t(j - from)], w, j);
    if (writable) continue;
    WriteRun(w, file, runStart, j);
    runStart = j + 1;
    if (j - from < read) w.Blocks[size_t(j)] = now[size_t(j - from)];
  }
  WriteRun(w, file, runStart, to);
}

void WriteWindow(CacheWindow& w, std::vector<ExtDescRecord>& now, RecordFile& file) {
  int64_t j = 0;
  while (w.Changed != 0 && j < w.Held) {
    if ((w.Changed & Bit(j)) == 0) {
      ++j;
      continue;
    }
    int64_t end = j;
    while (end < w.Held && (w.Changed & Bit(end)) != 0) ++end;
    WriteChangedRun(w, now, file, j, end);
    j = end;
  }
  w.Changed = 0;
}

CacheWindow& LeastRecentlyUsed(BlockCache& cache) {
  CacheWindow* oldest = &cache.Windows[0];
  for (CacheWindow& w : cache.Windows) {
    if (w.Held == 0) return w;
    if (w.LastUse < oldest->LastUse) oldest = &w;
  }
  return *oldest;
}

// The blocks a window read for k takes: ahead of k when a window ends at
// k, behind it when one begins at k + 1, else a few ahead; never into
// another window or at or past blocks.
void RangeFor(const BlockCache& cache, int64_t k, int64_t blocks, int64_t& first, int64_t& end) {
  int64_t below = 0, above = blocks;
  bool onwards = false, backwards = false;
  for (const CacheWindow& w : cache.Windows) {
    if (w.Held == 0) continue;
    if (EndOf(w) <= k) below = std::max(below, EndOf(w));
    if (w.First > k) above = std::min(above, w.First);
    onwards |= EndOf(w) == k;
    backwards |= w.First == k + 1;
  }
  if (backwards && !onwards) {
    first = std::max(below, k + 1 - CacheWindowBlocks);
    end = k + 1;
  } else {
    first = k;
    end = std::min(above, k + (onwards ? CacheWindowBlocks : CacheFirstRead));
  }
  end = std::max(end, k + 1);
}

CacheWindow& ReadWindow(BlockCache& cache, RecordFile& file, int64_t k, int64_t blocks) {
  int64_t first = 0, end = 0;
  RangeFor(cache, k, blocks, first, end);
  CacheWindow& w = LeastRecentlyUsed(cache);
  WriteWindow(w, cache.OnDisk, file);
  w.Blocks.resize(size_t(CacheWindowBlocks));
  w.Read.resize(size_t(CacheWindowBlocks));
  w.First = first;
  w.Held = ReadRecordRun(file, first, end - first, w.Blocks.data());
  // Fewer bytes than block k: as the single read, error 100.
  if (!Holds(w, k)) RuntimeError(DosReadError, file.DosName);
  return w;
}

}  // namespace

void ReadCachedBlock(BlockCache& cache, RecordFile& file, int64_t k, int64_t blocks, ExtDescRecord& block) {
  CacheWindow* w = WindowHolding(cache, k);
  if (w == nullptr) w = &ReadWindow(cache, file, k, blocks);
  w->LastUse = ++cache.Clock;
  block = w->Blocks[size_t(k - w->First)];
}

void QueueBlockWrite(BlockCache& cache, RecordFile& file, int64_t k, const ExtDescRecord& block) {
  CacheWindow* w = WindowHolding(cache, k);
  // A block no window holds any more is read again, to be compared with.
  if (w == nullptr) w = &ReadWindow(cache, file, k, k + 1);
  int64_t j = k - w->First;
  if (w->Blocks[size_t(j)].Bytes == block.Bytes) return;
  if ((w->Changed & Bit(j)) == 0) w->Read[size_t(j)] = w->Blocks[size_t(j)];
  w->Blocks[size_t(j)] = block;
  w->Changed |= Bit(j);
}

void WriteHeldBlocks(BlockCache& cache, RecordFile& file) {
  for (CacheWindow& w : cache.Windows) WriteWindow(w, cache.OnDisk, file);
}

void EndBlockCache(BlockCache& cache, RecordFile& file) {
  WriteHeldBlocks(cache, file);
  for (CacheWindow& w : cache.Windows) w.Held = 0;
}
