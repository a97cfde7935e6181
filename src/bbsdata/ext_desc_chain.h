// A new chain of extended-description blocks appended at the end of an
// .FBE. The blocks go out in batches, each batch in one write at the true
// end of the file, so that blocks the BBS appends at the same moment are
// neither overwritten nor mixed into the chain; each batch's links are set
// from where it actually landed, and the last block on disk always ends
// the chain (the chain is whole at every moment, however long it grows).
//
//   NewChain chain;
//   AddChainLine(file, chain, owner, line);   // as many as the description has
//   int32_t start = FinishChain(file, chain);   // -1 when no line was added
//
// Memory stays at one batch whatever the length of the description.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/listing_records.h"

struct NewChain {
  ExtDescRecord Open;                // the block being filled
  int OpenLines = 0;                 // lines in it
  std::vector<ExtDescRecord> Batch;  // full blocks not yet written
  int32_t First = -1;                // record number of the first block written
  int64_t LastBlock = -1;            // record number of the last block written
  ExtDescRecord LastWritten;         // that block, to link it to the next batch
};

// Adds a line to the chain, in a new block owned by that name when the
// last one is full; a full batch is written.
void AddChainLine(RecordFile& file, NewChain& chain, const CountedString& owner, const CountedString& line);
// Writes what is left and returns the record number of the first block.
int32_t FinishChain(RecordFile& file, NewChain& chain);
