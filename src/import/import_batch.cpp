#include "import/import_batch.h"

#include <vector>

#include "bbsdata/file_index.h"
#include "runerror/record_io.h"

namespace {

// 36 KB of records: the BBS sees imported files soon, and the flushes cost
// little beside the appends.
constexpr size_t BatchRecords = 256;

}  // namespace

void HoldImportedRecord(FileIndex& index, AreaFiles& files, std::vector<FileRecord>& batch, const FileRecord& file) {
  batch.push_back(file);
  if (batch.size() >= BatchRecords) CommitImportBatch(index, files, batch);
}

void CommitImportBatch(FileIndex& index, AreaFiles& files, std::vector<FileRecord>& batch) {
  if (batch.empty()) return;
  FlushRecordFile(files.ExtDescFile);
  AppendRecordRun(files.ListingFile, batch.data(), int64_t(batch.size()));
  FlushRecordFile(files.ListingFile);
  OpenIndex(index);
  for (const FileRecord& file : batch) AppendIndexEntry(index, file, files.AreaNumber);
  CloseIndex(index);
  batch.clear();
}
