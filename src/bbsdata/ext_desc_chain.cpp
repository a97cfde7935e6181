#include "bbsdata/ext_desc_chain.h"

#include "runtime/record_io.h"

namespace {

constexpr size_t BatchBlocks = 64;  // 16 KB a write

// Each block points to the next, the last ends the chain.
void LinkFrom(std::vector<ExtDescRecord>& batch, int64_t first) {
  for (size_t i = 0; i < batch.size(); ++i) {
    batch[i].SetNextBlock(i + 1 < batch.size() ? static_cast<int32_t>(first + int64_t(i) + 1) : -1);
  }
}

void WriteBatch(RecordFile& file, NewChain& chain) {
  if (chain.Batch.empty()) return;
  int64_t expected = RecordCount(file);
  LinkFrom(chain.Batch, expected);
  int64_t landed = AppendRecordRun(file, chain.Batch.data(), int64_t(chain.Batch.size()));
  if (landed != expected) {
    // Another program appended in between: the links are set again where
    // the blocks are; nothing refers to them yet.
    LinkFrom(chain.Batch, landed);
    for (size_t i = 0; i < chain.Batch.size(); ++i) {
      WriteExtDescRecord(file, landed + int64_t(i), chain.Batch[i]);
    }
  }
  if (chain.LastBlock >= 0) {
    chain.LastWritten.SetNextBlock(static_cast<int32_t>(landed));
    WriteExtDescRecord(file, chain.LastBlock, chain.LastWritten);
  } else {
    chain.First = static_cast<int32_t>(landed);
  }
  chain.LastWritten = chain.Batch.back();
  chain.LastBlock = landed + int64_t(chain.Batch.size()) - 1;
  chain.Batch.clear();
}

}  // namespace

void AddChainBlock(RecordFile& file, NewChain& chain, const ExtDescRecord& block) {
  if (chain.Batch.size() == BatchBlocks) WriteBatch(file, chain);
  chain.Batch.push_back(block);
}

int32_t FinishChain(RecordFile& file, NewChain& chain) {
  WriteBatch(file, chain);
  return chain.First;
}
