#include "pass/area_commit.h"

#include <algorithm>
#include <array>

#include "host/dos_error.h"
#include "host/file_ops.h"
#include "pass/ext_desc.h"
#include "state/run_state.h"
#include "checked/program_exit.h"
#include "checked/record_io.h"

namespace {

// The first record of <name>.$B is the commit header. Its first byte can
// never start a listing record (a name is at most 12 characters long), so
// a listing left under that name by anything else is never taken for one.
constexpr std::array<uint8_t, 8> Magic = {0xFF, 'Z', 'E', 'L', 'K', '$', 'B', 1};

enum Phase : uint8_t {
  Building = 0,      // not complete: the next run drops the temporaries
  Complete = 1,      // complete: the next run copies both back
  Copied = 2,        // both live files hold the new state: only the deletes are left
};

struct CommitHeader {
  uint8_t Phase = Building;
  bool Pack = false;        // <name>.$BE belongs to the commit
  int64_t Records = 0;      // staged listing records
  int64_t PackBlocks = 0;   // blocks of the pack file to copy back
  int64_t WalkedBlocks = 0;  // .FBE blocks before the pass's last count of the listing
  int64_t WalkedBytes = 0;   // its length in bytes at that moment
  int64_t LateEnd = 0;       // end of the appended blocks moved into the pack, if any
};

constexpr int64_t ChunkRecords = 256;  // records per call when copying

int64_t GetI64(const uint8_t* b, size_t off) {
  return static_cast<int64_t>(static_cast<uint64_t>(GetU32(b, off)) |
                              (static_cast<uint64_t>(GetU32(b, off + 4)) << 32));
}
void SetI64(uint8_t* b, size_t off, int64_t v) {
  SetU32(b, off, static_cast<uint32_t>(static_cast<uint64_t>(v)));
  SetU32(b, off + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

FileRecord EncodeHeader(const CommitHeader& h) {
  FileRecord r;
  std::copy(Magic.begin(), Magic.end(), r.Bytes.begin());
  r.Bytes[8] = h.Phase;
  r.Bytes[9] = h.Pack ? 1 : 0;
  SetI64(r.Bytes.data(), 16, h.Records);
  SetI64(r.Bytes.data(), 24, h.PackBlocks);
  SetI64(r.Bytes.data(), 32, h.WalkedBlocks);
  SetI64(r.Bytes.data(), 40, h.WalkedBytes);
  SetI64(r.Bytes.data(), 48, h.LateEnd);
  return r;
}

bool DecodeHeader(const FileRecord& r, CommitHeader& h) {
  if (!std::equal(Magic.begin(), Magic.end(), r.Bytes.begin())) return false;
  if (r.Bytes[8] > Copied || r.Bytes[9] > 1) return false;
  h.Phase = r.Bytes[8];
  h.Pack = r.Bytes[9] == 1;
  h.Records = GetI64(r.Bytes.data(), 16);
  h.PackBlocks = GetI64(r.Bytes.data(), 24);
  h.WalkedBlocks = GetI64(r.Bytes.data(), 32);
  h.WalkedBytes = GetI64(r.Bytes.data(), 40);
  h.LateEnd = GetI64(r.Bytes.data(), 48);
  return h.Records >= 0 && h.PackBlocks >= 0 && h.WalkedBlocks >= 0;
}

void WriteHeader(RecordFile& staged, const CommitHeader& h) {
  WriteFileRecord(staged, 0, EncodeHeader(h));
}

struct StagingState {
  bool Active = false;
  bool Pack = false;
  bool Hold = false;
  RecordFile File;                 // <name>.$B
  std::vector<uint8_t> Pending;    // staged records not yet written
  int64_t Written = 0;             // records written after the header
  int64_t WalkedBlocks = 0;
  int64_t WalkedBytes = 0;
  std::vector<uint16_t> Order;
};

StagingState Stage;

void WriteStaged(const uint8_t* records, int64_t count) {
  WriteRecordsAt(Stage.File, 1 + Stage.Written, count, records);
  Stage.Written += count;
}

void FlushPending() {
  int64_t count = static_cast<int64_t>(Stage.Pending.size() / FileRecord::Size);
  WriteStaged(Stage.Pending.data(), count);
  Stage.Pending.clear();
}

// Held records go out in the sort order first, then the rest in pass order.
void WriteHeldRecords() {
  std::vector<uint8_t> chunk;
  chunk.reserve(ChunkRecords * FileRecord::Size);
  auto add = [&](int64_t k) {
    const uint8_t* record = Stage.Pending.data() + k * static_cast<int64_t>(FileRecord::Size);
    chunk.insert(chunk.end(), record, record + FileRecord::Size);
    if (chunk.size() == ChunkRecords * FileRecord::Size) {
      WriteStaged(chunk.data(), ChunkRecords);
      chunk.clear();
    }
  };
  int64_t held = static_cast<int64_t>(Stage.Pending.size() / FileRecord::Size);
  for (uint16_t k : Stage.Order) add(k);
  for (int64_t k = static_cast<int64_t>(Stage.Order.size()); k < held; ++k) add(k);
  WriteStaged(chunk.data(), static_cast<int64_t>(chunk.size() / FileRecord::Size));
  Stage.Pending.clear();
}

template <typename Record>
void CopyRecords(RecordFile& from, int64_t fromFirst, RecordFile& to, int64_t toFirst, int64_t count) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, ChunkRecords)) * Record::Size);
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(ChunkRecords, count - done);
    if (ReadRecordRun(from, fromFirst + done, n, buffer.data()) != n) RuntimeError(DosReadError, from.DosName);
    WriteRecordsAt(to, toFirst + done, n, buffer.data());
    done += n;
  }
}

// Records another program appended after the pass's last count of the
// listing are staged as they are, after the others, so that the commit can
// give them the numbers of the new block file:
// - a chain that starts before the end of the walked blocks lies where the
//   pack is copied back; it is packed as the pass would have packed it (its
//   blocks were appended before the walk ended and its record after the
//   last count; a BBS that writes the record right after its blocks cannot
//   take that long);
// - a chain appended after the walk stays where it is, unless the pack grew
//   past the walked blocks and would overwrite it: then those blocks move
//   into the pack after its own, and their records point there.
void StageLateUploads(AreaContext& area, CommitHeader& h) {
  int64_t blocks = RecordCount(State.ExtDescFile);
  int64_t listed = RecordCount(State.ListingFile);
  int64_t packed = RecordCount(State.ScratchExtFile);
  int64_t shift = 0;
  if (packed > h.WalkedBlocks && blocks > h.WalkedBlocks) {
    shift = packed - h.WalkedBlocks;
    h.LateEnd = blocks;
  }
  auto moved = [&](int32_t block) {
    return block >= h.WalkedBlocks && block < blocks ? static_cast<int32_t>(block + shift) : block;
  };
  if (shift != 0) {
    ExtDescRecord block;
    for (int64_t b = h.WalkedBlocks; b < blocks; ++b) {
      ReadExtDescRecord(State.ExtDescFile, b, block);
      block.SetNextBlock(moved(block.NextBlock()));
      AppendExtDescRecord(State.ScratchExtFile, block);
    }
  }
  FileRecord& record = State.CurrentFile;
  // Nothing is pending here: the staged records are the listing's first
  // Written records, and each one written moves on to the next.
  while (Stage.Written < listed) {
    ReadFileRecord(State.ListingFile, Stage.Written, record);
    int32_t start = record.ExtDescStart();
    if (start >= 0 && start < h.WalkedBlocks) {
      DescriptionChanges changes;
      ProcessExtDesc(area, changes);
      CountDescriptionChanges(area.Outcome.Changed, changes);
    } else {
      record.SetExtDescStart(moved(start));
    }
    WriteStaged(record.Bytes.data(), 1);
  }
}

// Cuts the old blocks after the pack, unless the file changed since the walk
// ended: blocks appended since then stay where they are (they lie beyond
// the walked blocks, which the pack never outgrows in that case), and so do
// the unused blocks before them. Measured at the last moment.
void CutPackedFile(const CommitHeader& h) {
  if (h.LateEnd != 0 || FileLengthBytes(State.ExtDescFile) != h.WalkedBytes) return;
  SeekRecord(State.ExtDescFile, h.PackBlocks);
  TruncateAtPosition(State.ExtDescFile);
}

// The copy-back of a commit marked complete. Writing the same bytes again
// is harmless, so a copy that was cut off is simply done again. The two
// copies follow each other at once: between them the live listing still
// points into the old numbering of the blocks.
void FinishCommit(CommitHeader& h, RecordFile& staged, RecordFile& pack) {
  if (h.Phase != Complete) return;
  if (h.Pack) CopyRecords<ExtDescRecord>(pack, 0, State.ExtDescFile, 0, h.PackBlocks);
  CopyRecords<FileRecord>(staged, 1, State.ListingFile, 0, h.Records);
  if (h.Pack) {
    CutPackedFile(h);
    FlushRecordFile(State.ExtDescFile);
  }
  FlushRecordFile(State.ListingFile);
  // Not flushed: when the mark is lost, the copy is only done once more.
  h.Phase = Copied;
  WriteHeader(staged, h);
}

void DeleteTemporary(const CountedString& name) {
  int error = DeleteDosFile(name);
  if (error != 0 && error != DosFileNotFound) RuntimeError(error, name);
}

// What one of the temporaries' names holds at the start of an area.
enum class Found { Nothing, Foreign, Own };

Found LookAtStaged(RecordFile& staged, const CountedString& name, CommitHeader& h) {
  int error = OpenRecordFile(staged, name, FileRecord::Size);
  if (error == DosFileNotFound || error == DosPathNotFound) return Found::Nothing;
  if (error != 0) return Found::Foreign;
  int64_t length = FileLengthBytes(staged);
  // Created, but killed before its header was written: nothing was staged
  // yet, and no pack file was created after it.
  if (length == 0) return Found::Own;
  if (length < static_cast<int64_t>(FileRecord::Size)) return Found::Foreign;
  FileRecord first;
  ReadFileRecord(staged, 0, first);
  if (!DecodeHeader(first, h)) return Found::Foreign;
  if (h.Phase != Building && RecordCount(staged) < 1 + h.Records) return Found::Foreign;
  return Found::Own;
}

Found LookAtPack(RecordFile& pack, const CountedString& name) {
  int error = OpenRecordFile(pack, name, ExtDescRecord::Size);
  if (error == DosFileNotFound || error == DosPathNotFound) return Found::Nothing;
  return error == 0 ? Found::Own : Found::Foreign;
}

}  // namespace

int64_t StagedListingBytes(int64_t records) { return (records + 1) * static_cast<int64_t>(FileRecord::Size); }

void RecoverAreaTemporaries(bool stagedName, bool packName) {
  CountedString stagedFile = AreaFileName(".$B");
  CountedString packFile = AreaFileName(".$BE");
  RecordFile staged, pack;
  CommitHeader h;
  Found stagedState = LookAtStaged(staged, stagedFile, h);
  Found packState = LookAtPack(pack, packFile);
  // A pack file is this program's only when its listing temporary says so.
  if (packState == Found::Own && !(stagedState == Found::Own && h.Pack)) packState = Found::Foreign;
  bool usable = stagedState == Found::Own && h.Phase != Building;
  if (usable && h.Pack && h.Phase == Complete &&
      (packState != Found::Own || RecordCount(pack) < h.PackBlocks)) {
    packState = Found::Foreign;
    usable = false;
  }
  // Refused before anything is changed.
  if (stagedState == Found::Foreign && stagedName) RuntimeError(DosAccessDenied, stagedFile);
  if (packState == Found::Foreign && packName) RuntimeError(DosAccessDenied, packFile);
  if (usable) FinishCommit(h, staged, pack);
  CloseQuietly(pack);
  CloseQuietly(staged);
  if (packState == Found::Own) DeleteTemporary(packFile);
  if (stagedState == Found::Own) DeleteTemporary(stagedFile);
  if (usable) FlushDirectoryOf(staged);
}

void ClearStaging() {
  CloseQuietly(Stage.File);
  Stage = StagingState{};
}

void BeginStaging(bool withPack) {
  if (Stage.Active) return;
  Stage = StagingState{};
  Stage.Active = true;
  Stage.Pack = withPack;
  MustCreateRecordFile(Stage.File, AreaFileName(".$B"), FileRecord::Size);
  CommitHeader h;
  h.Pack = withPack;
  WriteHeader(Stage.File, h);
}

bool Staging() { return Stage.Active; }

void HoldStagedRecords() { Stage.Hold = true; }

void StageRecord(const FileRecord& record) {
  Stage.Pending.insert(Stage.Pending.end(), record.Bytes.begin(), record.Bytes.end());
  if (!Stage.Hold && Stage.Pending.size() >= ChunkRecords * FileRecord::Size) FlushPending();
}

void NoteWalkedBlocks() {
  if (!Stage.Pack) return;
  Stage.WalkedBytes = FileLengthBytes(State.ExtDescFile);
  Stage.WalkedBlocks = Stage.WalkedBytes / ExtDescRecord::Size;
}

void SetStagedOrder(std::vector<uint16_t> order) { Stage.Order = std::move(order); }

void CommitArea(AreaContext& area) {
  if (!Stage.Active) {
    CloseRecordFile(State.ListingFile);
    return;
  }
  if (Stage.Hold) {
    WriteHeldRecords();
  } else {
    FlushPending();
  }
  CommitHeader h;
  h.Pack = Stage.Pack;
  if (Stage.Pack) {
    h.WalkedBlocks = Stage.WalkedBlocks;
    h.WalkedBytes = Stage.WalkedBytes;
    StageLateUploads(area, h);
    h.PackBlocks = RecordCount(State.ScratchExtFile);
    area.Outcome.BlocksDropped = BlocksLeftOut(area, h.WalkedBlocks);
    FlushRecordFile(State.ScratchExtFile);
  }
  h.Records = Stage.Written;
  // The contents must be on disk before the mark that says they are whole,
  // and the mark before the live files are overwritten.
  FlushRecordFile(Stage.File);
  FlushDirectoryOf(Stage.File);
  h.Phase = Complete;
  WriteHeader(Stage.File, h);
  FlushRecordFile(Stage.File);
  FinishCommit(h, Stage.File, State.ScratchExtFile);

  CloseRecordFile(State.ListingFile);
  if (Stage.Pack) {
    CloseRecordFile(State.ExtDescFile);
    CloseRecordFile(State.ScratchExtFile);
  }
  CloseRecordFile(Stage.File);
  // The pack file goes first: a listing temporary without it can still be
  // finished, a pack file without its listing temporary is never used.
  if (Stage.Pack) DeleteTemporary(AreaFileName(".$BE"));
  DeleteTemporary(AreaFileName(".$B"));
  // A commit whose deletes a power loss took back would be copied again
  // over what the BBS wrote since.
  FlushDirectoryOf(Stage.File);
  Stage = StagingState{};
}
