#include "import/import_batch.h"

#include <vector>

#include "bbsdata/file_index.h"
#include "checked/record_io.h"
#include "state/run_state.h"

namespace {

// 36 KB of records: the BBS sees imported files soon, and the flushes cost
// little beside the appends.
constexpr size_t BatchRecords = 256;

std::vector<FileRecord> Batch;

}  // namespace

void HoldImportedRecord(const FileRecord& file) {
  Batch.push_back(file);
  if (Batch.size() >= BatchRecords) CommitImportBatch();
}

void CommitImportBatch() {
  if (Batch.empty()) return;
  FlushRecordFile(State.ExtDescFile);
  AppendRecordRun(State.ListingFile, Batch.data(), int64_t(Batch.size()));
  FlushRecordFile(State.ListingFile);
  OpenIndex();
  for (const FileRecord& file : Batch) AppendIndexEntry(file, State.AreaNumber);
  CloseIndex();
  Batch.clear();
}
