#include "bbsdata/ext_desc_chain.h"

#include "runerror/record_io.h"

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

// The open block joins the batch; a full batch is written first.
void CloseOpenBlock(RecordFile& file, NewChain& chain) {
  if (chain.Batch.size() == BatchBlocks) WriteBatch(file, chain);
  chain.Batch.push_back(chain.Open);
  chain.OpenLines = 0;
}

}  // namespace

void AddChainLine(RecordFile& file, NewChain& chain, const CountedString& owner, const CountedString& line) {
  if (chain.OpenLines == ExtDescRecord::LineCount) CloseOpenBlock(file, chain);
  if (chain.OpenLines == 0) {
    // Zero-filled: the lines not used stay empty.
    chain.Open = ExtDescRecord{};
    chain.Open.SetOwnerName(owner);
    chain.Open.SetNextBlock(-1);
  }
  chain.Open.SetLine(++chain.OpenLines, line);
}

int32_t FinishChain(RecordFile& file, NewChain& chain) {
  if (chain.OpenLines > 0) CloseOpenBlock(file, chain);
  WriteBatch(file, chain);
  return chain.First;
}
