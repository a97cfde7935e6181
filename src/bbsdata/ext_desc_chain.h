// A new chain of extended-description blocks appended at the end of an
// .FBE. The blocks go out in batches, each batch in one write at the true
// end of the file, so that blocks the BBS appends at the same moment are
// neither overwritten nor mixed into the chain; each batch's links are set
// from where it actually landed, and the last block on disk always ends
// the chain (the chain is whole at every moment, however long it grows).
//
//   NewChain chain;
//   AddChainBlock(file, chain, block);   // as many as the description needs
//   int32_t start = FinishChain(file, chain);   // -1 when no block was added
//
// Memory stays at one batch whatever the length of the description.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/listing_records.h"

struct NewChain {
  std::vector<ExtDescRecord> Batch;  // blocks not yet written
  int32_t First = -1;                // record number of the first block written
  int64_t LastBlock = -1;            // record number of the last block written
  ExtDescRecord LastWritten;         // that block, to link it to the next batch
};

// Adds a block (its NextBlock is set here); a full batch is written.
void AddChainBlock(RecordFile& file, NewChain& chain, const ExtDescRecord& block);
// Writes what is left and returns the record number of the first block.
int32_t FinishChain(RecordFile& file, NewChain& chain);
