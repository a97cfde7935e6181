// The header of a staged commit, record 0 of <name>.$B, to and from its
// bytes (the fields: commit/commit_state.h). When each is written is told
// in the notes at the head of commit/area_commit.cpp (notes 2 to 4).
#pragma once

#include <cstdint>

#include "bbsdata/listing_records.h"
#include "commit/commit_state.h"

FileRecord EncodeHeader(const CommitHeader& h);
// True when the record starts as this program's headers do.
bool HasCommitMagic(const FileRecord& r);
// False for anything this program did not write as a header: another
// magic number, an unknown phase, a header whose own checksum fails.
bool DecodeHeader(const FileRecord& r, CommitHeader& h);

// The live block where pack block k's staged copy lies (note 7).
int32_t StagedBlockNumber(const CommitHeader& h, int32_t k);
// The .FBE blocks the live file must hold for the copy-back in its phase.
int64_t ExtDescBlocksNeeded(const CommitHeader& h);
