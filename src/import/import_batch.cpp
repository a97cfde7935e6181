#include "import/import_batch.h"

#include <vector>

#include "bbsdata/file_index.h"
#include "checked/record_io.h"
#include "state/run_state.h"

namespace {

// 36 KB of records: the BBS sees imported files soon, and the flushes cost
// little beside the appends.
constexpr size_t BatchRecords = 256;

}  // namespace

void HoldImportedRecord(std::vector<FileRecord>& batch, const FileRecord& file) {
  batch.push_back(file);
  if (batch.size() >= BatchRecords) CommitImportBatch(batch);
}

void CommitImportBatch(std::vector<FileRecord>& batch) {
  if (batch.empty()) return;
  FlushRecordFile(State.ExtDescFile);
  AppendRecordRun(State.ListingFile, batch.data(), int64_t(batch.size()));
  FlushRecordFile(State.ListingFile);
  OpenIndex();
  for (const FileRecord& file : batch) AppendIndexEntry(file, State.AreaNumber);
  CloseIndex();
  batch.clear();
}
