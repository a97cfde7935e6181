#include "maint/ext_desc.h"

#include <cstdint>

#include "bbsdata/area_files.h"
#include "bbsdata/block_cache.h"
#include "bbsdata/listing_records.h"
#include "commit/area_commit.h"
#include "maint/formatter.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"
#include "util/block_set.h"
#include "util/text.h"

namespace {

constexpr int32_t EndOfChain = -1;

// The lines up to the first empty one are stripped of colour codes and
// then reformatted, as the options ask; the lines after it stay as they are.
// Each step stores its result in the block before the next reads it, so the
// bytes past the final length are the ones the step before left there.
void TreatLines(const RunOptions& options, ExtDescRecord& block, DescriptionChanges& changes) {
  for (int k = 1; k <= ExtDescRecord::LineCount; ++k) {
    CountedString line = block.Line(k);
    if (line.Empty()) break;
    // A length byte past the field is repaired.
    if (block.Bytes[ExtDescRecord::LineOffset(k)] > ExtDescRecord::LineCapacity) block.SetLine(k, line);
    if (options.StripColours) {
      CountedString stripped = StripColourCodes(line);
      changes.Stripped |= stripped != line;
      block.SetLine(k, stripped);
      line = block.Line(k);
    }
    if (options.FormatDescriptions && FormatDescriptionInPlace(line)) {
      changes.Formatted = true;
      block.SetLine(k, line);
    }
  }
}

}  // namespace

DescriptionChanges ProcessExtDesc(AreaContext& area, FileRecord& file, ChainOrigin origin) {
  DescriptionChanges changes;
  int32_t start = file.ExtDescStart();
  // Most records have no chain: they cost no look at the file.
  if (start < 0) {
    file.SetExtDescStart(EndOfChain);
    return changes;
  }
  // A record that was there when the area began points into the blocks of
  // that moment: the .FBE only grows meanwhile (the BBS and this pass
  // append, nothing cuts it before the commit), so that count bounds the
  // walk without a look at the file. A chain given in this pass (an import,
  // an upload meanwhile) lies beyond it: the file is counted for it.
  int64_t blocks = area.BlocksAtStart;
  if (origin != ChainOrigin::BeforePass || blocks < 0) blocks = RecordCount(area.Files.ExtDescFile);
  if (start >= blocks) {
    if (area.PackThisArea) NoteBrokenStart(area.Commit);
    file.SetExtDescStart(EndOfChain);
    return changes;
  }
  RecordFile& ext = area.Files.ExtDescFile;
  ExtDescRecord block;
  ReadCachedBlock(area.Blocks, ext, start, blocks, block);
  if (area.PackThisArea) {
    file.SetExtDescStart(NextPackBlock(area.Commit));
  }

  int32_t current = start;
  AddToWalk(area.Visited, current);
  for (;;) {
    if (area.Run.Options.StripColours || area.Run.Options.FormatDescriptions) {
      // Only a block the treatment changed is written back: one already
      // formatted costs no write and leaves the file's time alone.
      // Changed blocks that lie one after another go out in one write; an
      // unchanged one between them is not rewritten, so that no write
      // covers bytes another program may have changed since they were read.
      TreatLines(area.Run.Options, block, changes);
      QueueBlockWrite(area.Blocks, ext, current, block);
    }
    int32_t next = block.NextBlock();
    bool last = !WalkGoesOn(area.Visited, next, blocks);
    if (last && area.PackThisArea && next >= blocks) NoteBrokenLink(area.Commit, current);
    if (area.PackThisArea) {
      // The treated blocks held for one write are on the .FBE before the
      // pack copies the blocks packed so far from there.
      if (PackBlockCopiesLive(area.Commit, block, current, last)) WriteHeldBlocks(area.Blocks, ext);
      PackBlock(area.Commit, block, current, last);
    }
    if (last) break;
    ReadCachedBlock(area.Blocks, ext, next, blocks, block);
    current = next;
    AddToWalk(area.Visited, current);
  }
  // Until the pack has made its temporaries, the blocks packed so far are
  // copied from the live .FBE when it makes them, at the next block that
  // moves or at the next records staged: every treated block is there by
  // then.
  if (area.PackThisArea && PackCopiesLive(area.Commit)) WriteHeldBlocks(area.Blocks, ext);
  ClearWalk(area.Visited);
  return changes;
}

// The packed blocks reach the .FBE through the area's commit, together
// with the listing that points at them.
// The treated blocks still held are written first: the commit reads the
// .FBE.
void FinishPacking(AreaContext& area) {
  EndBlockCache(area.Blocks, area.Files.ExtDescFile);
  if (!area.PackThisArea) CloseRecordFile(area.Files.ExtDescFile);
}
