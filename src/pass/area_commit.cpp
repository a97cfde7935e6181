// The commit of an area: how a pass that renumbers the extended
// descriptions or reorders the listing replaces them beside a live BBS.
// Every rule it keeps is here, once; comments elsewhere point to these
// notes by number.
//
// 1. The live files. The BBS holds <name>.FB and <name>.FBE open and
//    writes them while the program runs: it appends the blocks of an
//    upload to the .FBE, then, some time later, the record pointing at them
//    to the .FB, then the index entry; and it rewrites fields of records in
//    place (a download count). The live files are therefore never replaced
//    or renamed, only written in place, and nothing the BBS wrote is ever
//    written over: not a block or record it appended (notes 6, 7), not a
//    field it rewrote (note 8).
//
// 2. The temporaries. <name>.$B holds the commit header in record 0 (pass/
//    commit_header.h), the staged listing in records 1 to n in its new
//    order, and after them the source table: for each staged record, the
//    live record it was read from and the fields the pass changed (8 bytes
//    each: 32-bit position, 16-bit field set, 2 zero bytes), padded to whole
//    records. <name>.$BE holds the packed blocks, numbered from 0, linked in
//    that numbering. Both are created new, exclusively and without
//    following links: a file, directory or link under either name is not
//    this program's and is refused (note 10).
//
// 3. The phases, in the header. Building is written when <name>.$B is
//    created, with the device and inode of the live pair, so that an
//    incomplete commit is known as this area's; with a pack it is flushed
//    before <name>.$BE is created, which is this commit's only while a
//    header says so. Complete, the mark, is written only after the live
//    .FBE (note 4), every staged byte, the pack and the directory entries
//    of both temporaries are flushed; it carries the checksums
//    (XXH3, chained record by record) of the staged records with the table
//    and of the pack, the live pair's device, inode and length, and what
//    the copy-back does to the .FBE (note 7). The mark is flushed before
//    the first live byte is written. Copied is written and flushed after
//    the copy-back is flushed, before either temporary is deleted.
//
// 4. What a mark guarantees. A Complete header on disk means that every
//    byte it covers is on disk (the flushes of note 3 came first) and that
//    the room the copy-back needs is reserved (note 5). A marked commit is
//    applied only to the pair it names, when the .FB holds at least its
//    records and the .FBE at least the blocks the copy-back writes (it was
//    flushed before the mark, so no power loss makes it shorter; the .FB
//    the pass never appends to, the imports flush what they append), and
//    only when every staged byte is there and checks. Otherwise it is
//    never applied and never deleted: the run ends with error 5 naming it,
//    before anything of the area changes (the README tells the operator
//    what to do).
//
// 5. Room. The copy-back writes only over bytes the live files already
//    have, and those are reserved (fallocate) before the mark; what the pack
//    needs beyond them (note 7) is appended before the mark. After the mark
//    no write can fail for want of space. A reservation that fails leaves
//    the area uncommitted: the temporaries are deleted, the live files are
//    as they were (an append that failed takes its own bytes back) and the
//    closing report says there was not enough space.
//
// 6. Late uploads (pass/late_uploads.cpp). Before the mark the listing is
//    counted once more; every record beyond those staged is staged after
//    them with its chain packed as it is (the pass's treatment is not
//    applied to it). Records the BBS appends after that count are never
//    written: the copy-back writes records 0 to n-1 only, and their blocks
//    lie where note 7 never writes.
//
// 7. Blocks. ReachedEnd is 1 + the highest live block a packed chain
//    reached. A block at or after it may be an upload whose record is
//    still to come (the BBS appends blocks at the end, one upload after
//    another), so the copy-back never writes there: the first
//    min(packed, ReachedEnd) pack blocks go over the live .FBE from block
//    0 (each old block there was packed, or lies before a block whose
//    record came, and nothing reaches it), and the rest, when a chain
//    reached from two records made the pack longer, are appended to the
//    live .FBE before the mark (their place is in the header, the links
//    into them are mapped as they are copied). The .FBE is cut after the
//    pack only when at the mark it ended exactly at ReachedEnd with nothing
//    appended, under a write lease (host/file_lease.h) and while its length
//    is still that: without the lease the dead blocks stay, for a later run.
//
// 8. Records. Each staged record takes from the staged copy the fields the
//    pass changed, and every other field from the live record it stands
//    for (pass/commit_recovery.h: LiveCounterpart), read right before it is
//    written: a field the BBS rewrote since the pass read the record keeps
//    the BBS's value. Under a write lease on the .FB nothing can write in
//    between; without it a sorted listing is read in one call and written
//    in the next, an unsorted one chunk by chunk the same way.
//
// 9. The copy-back. Pack blocks, then records, then the cut, then both
//    live files flushed, then the Copied mark flushed; then <name>.$BE is
//    deleted, then <name>.$B. Writing the same bytes again is harmless, so
//    a copy-back that was cut off is simply done again (the merge of note
//    8 finds each record where it is). Between the block copy and the
//    record copy a reader sees new blocks with the old listing; a crash
//    there is finished by the next run.
//
// 10. Recovery, at the start of every area whose files open, processed or
//    skipped, before anything else: the choice is ChooseRecovery (pass/
//    commit_recovery.h), a pure function of what is found and of the names
//    the run needs. Complete: checked (note 4), copied back, deleted.
//    Copied: checked, deleted. Building, or created empty: deleted. A file
//    that is not this program's (no header, a link, another area's): left
//    alone, or refused with error 5 naming it when the run needs the name.
//
// 11. What an interrupted run leaves, in every case: before the mark, the
//    live files as they were, with only what the pass writes in place
//    (note 12) and the dead blocks of a failed overflow; after it, a marked
//    commit the next run of any option set finishes. The BBS's own writes
//    are kept in both.
//
// 12. Written in place during the pass, before any mark: /F formats blocks
//    over the live .FBE, one block per write, each line only from text it
//    held; an interrupted /F leaves every block of the chains it walked
//    formatted, the others as they were, and at most the one block whose
//    write was cut (a power loss can cut a write anywhere, a kill at a page
//    boundary) holding part of each. Formatting is idempotent on a block
//    formatted whole, so the next run gives the same text. Without a
//    staged listing a record is written back in place with only the fields
//    the pass changed (pass/process_area.cpp): a field the BBS rewrites is
//    never written over.
#include "pass/area_commit.h"

#include <algorithm>

#include "checked/program_exit.h"
#include "checked/record_io.h"
#include "host/dos_error.h"
#include "host/file_lease.h"
#include "host/file_ops.h"
#include "pass/commit_header.h"
#include "pass/commit_recovery.h"
#include "pass/late_uploads.h"
#include "state/area_files.h"
#include "util/block_set.h"
#include "util/checksum.h"

namespace {

constexpr int64_t ChunkRecords = 256;  // records or blocks per call when copying
constexpr size_t SourceBytes = 8;      // one entry of the source table (note 2)

int64_t TableRecordsFor(int64_t records) {
  return (records * int64_t(SourceBytes) + int64_t(FileRecord::Size) - 1) / int64_t(FileRecord::Size);
}

uint64_t SumRecords(uint64_t sum, const uint8_t* bytes, int64_t count, size_t size) {
  for (int64_t k = 0; k < count; ++k) sum = ChainSum(sum, bytes + k * int64_t(size), size);
  return sum;
}

LiveFileMark MarkOf(RecordFile& file) {
  FileIdentity id = IdentityOf(file);
  return LiveFileMark{id.Device, id.Inode, id.Length};
}

bool SameFile(const LiveFileMark& a, const LiveFileMark& b) { return a.Device == b.Device && a.Inode == b.Inode; }

void WriteHeader(RecordFile& staged, const CommitHeader& h) { WriteFileRecord(staged, 0, EncodeHeader(h)); }

// --- Staging -------------------------------------------------------------

void WriteStaged(AreaCommit& c, const uint8_t* records, int64_t count) {
  WriteRecordsAt(c.Staged, 1 + c.Written, count, records);
  c.ListingSum = SumRecords(c.ListingSum, records, count, FileRecord::Size);
  c.Written += count;
}

void FlushPending(AreaCommit& c) {
  WriteStaged(c, c.Pending.data(), int64_t(c.Pending.size() / FileRecord::Size));
  c.Pending.clear();
}

// The pass number of the record staged at each new position: the sort's
// order first, then the rest in pass order.
std::vector<uint32_t> NewOrder(const AreaCommit& c) {
  std::vector<uint32_t> order(c.Changed.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = uint32_t(k);
  if (!c.Hold) return order;  // only held records wait for an order
  for (size_t k = 0; k < c.Order.size() && k < order.size(); ++k) order[k] = c.Order[k];
  return order;
}

// Held records go out in the new order, in runs of ChunkRecords.
void WriteHeldRecords(AreaCommit& c, const std::vector<uint32_t>& order) {
  int64_t first = c.Written;  // the records written before holding began: none
  std::vector<uint8_t> chunk;
  chunk.reserve(ChunkRecords * FileRecord::Size);
  for (size_t j = size_t(first); j < order.size(); ++j) {
    const uint8_t* record = c.Pending.data() + (size_t(order[j]) - size_t(first)) * FileRecord::Size;
    chunk.insert(chunk.end(), record, record + FileRecord::Size);
    if (chunk.size() == ChunkRecords * FileRecord::Size) {
      WriteStaged(c, chunk.data(), ChunkRecords);
      chunk.clear();
    }
  }
  WriteStaged(c, chunk.data(), int64_t(chunk.size() / FileRecord::Size));
  std::vector<uint8_t>().swap(c.Pending);  // the copy-back needs the room
}

// The source table (note 2), after the records, in the new order.
int64_t WriteSourceTable(AreaCommit& c, const std::vector<uint32_t>& order) {
  int64_t records = TableRecordsFor(int64_t(order.size()));
  std::vector<uint8_t> table(size_t(records) * FileRecord::Size, 0);
  for (size_t j = 0; j < order.size(); ++j) {
    SetU32(table.data(), j * SourceBytes, order[j]);
    SetU16(table.data(), j * SourceBytes + 4, c.Changed[order[j]]);
  }
  WriteRecordsAt(c.Staged, 1 + c.Written, records, table.data());
  c.ListingSum = SumRecords(c.ListingSum, table.data(), records, FileRecord::Size);
  return records;
}

void DeleteTemporary(const CountedString& name) {
  int error = DeleteDosFile(name);
  if (error != 0 && error != DosFileNotFound) RuntimeError(error, name);
}

// The pack file goes first: a listing temporary without it can still be
// told, a pack file without its listing temporary is never used.
void CloseAndDeleteTemporaries(const AreaFiles& live, AreaCommit& c) {
  if (c.Pack) CloseRecordFile(c.PackFile);
  CloseRecordFile(c.Staged);
  if (c.Pack) DeleteTemporary(AreaFileName(live, ".$BE"));
  DeleteTemporary(AreaFileName(live, ".$B"));
}

void CloseLiveFiles(AreaFiles& live, const AreaCommit& c) {
  CloseRecordFile(live.ListingFile);
  if (c.Pack) CloseRecordFile(live.ExtDescFile);
}

// --- The copy-back (notes 7 to 9), shared with recovery --------------------

struct SourceEntry {
  uint32_t Position = 0;
  FieldSet Changed = 0;
};

void ReadExactly(RecordFile& file, int64_t first, int64_t count, void* into) {
  if (ReadRecordRun(file, first, count, into) != count) RuntimeError(DosReadError, file.DosName);
}

std::vector<SourceEntry> ReadSourceTable(RecordFile& staged, const CommitHeader& h) {
  std::vector<uint8_t> bytes(size_t(h.TableRecords) * FileRecord::Size);
  ReadExactly(staged, 1 + h.Records, h.TableRecords, bytes.data());
  std::vector<SourceEntry> table(size_t(h.Records));
  for (size_t j = 0; j < table.size(); ++j) {
    table[j].Position = GetU32(bytes.data(), j * SourceBytes);
    table[j].Changed = GetU16(bytes.data(), j * SourceBytes + 4);
  }
  return table;
}

// Pack blocks [from, to) to the live .FBE from block `at`, their links
// mapped to where their blocks land.
void CopyBlocks(AreaFiles& live, const CommitHeader& h, RecordFile& pack, int64_t from, int64_t to, int64_t at) {
  std::vector<ExtDescRecord> blocks(size_t(std::min(ChunkRecords, std::max<int64_t>(to - from, 1))));
  for (int64_t done = from; done < to;) {
    int64_t n = std::min(ChunkRecords, to - done);
    ReadExactly(pack, done, n, blocks.data());
    if (h.PackBlocks > h.InPlace) {
      for (int64_t k = 0; k < n; ++k) blocks[size_t(k)].SetNextBlock(LiveBlockNumber(h, blocks[size_t(k)].NextBlock()));
    }
    WriteRecordsAt(live.ExtDescFile, at + (done - from), n, blocks.data());
    done += n;
  }
}

FileRecord Merged(const FileRecord& staged, const SourceEntry& s, const FileRecord* atPosition,
                  const FileRecord* atSource) {
  const FileRecord* live = LiveCounterpart(staged, atPosition, atSource);
  return live == nullptr ? staged : MergeFields(staged, s.Changed, *live);
}

// Records [first, first + n) of the staged listing over the live one,
// merged (note 8). `live` holds liveCount live records from first on.
void MergeRun(std::vector<FileRecord>& staged, const std::vector<SourceEntry>& table, int64_t first,
              const std::vector<FileRecord>& live, int64_t liveCount) {
  auto at = [&](int64_t k) { return k >= first && k < first + liveCount ? &live[size_t(k - first)] : nullptr; };
  for (size_t k = 0; k < staged.size(); ++k) {
    int64_t j = first + int64_t(k);
    const SourceEntry& s = table[size_t(j)];
    staged[k] = Merged(staged[k], s, at(j), at(int64_t(s.Position)));
  }
}

void CopyRecords(AreaFiles& live, const CommitHeader& h, RecordFile& stagedFile) {
  std::vector<SourceEntry> table = ReadSourceTable(stagedFile, h);
  // A sorted listing takes its fields from anywhere in the live one: read
  // whole, then written whole. Otherwise each run stands for itself.
  int64_t run = h.Sorted ? std::max<int64_t>(h.Records, 1) : ChunkRecords;
  bool leased = TakeWriteLease(live.ListingFile);
  for (int64_t first = 0; first < h.Records; first += run) {
    int64_t n = std::min(run, h.Records - first);
    std::vector<FileRecord> staged(static_cast<size_t>(n)), current(static_cast<size_t>(n));
    ReadExactly(stagedFile, 1 + first, n, staged.data());
    int64_t got = ReadRecordRun(live.ListingFile, first, n, current.data());
    MergeRun(staged, table, first, current, got);
    WriteRecordsAt(live.ListingFile, first, n, staged.data());
  }
  if (leased) ReleaseWriteLease(live.ListingFile);
}

// Note 7: the cut, only under the lease and only at the length of the mark.
void CutPackedFile(AreaFiles& live, const CommitHeader& h) {
  if (h.CutAt < 0 || !TakeWriteLease(live.ExtDescFile)) return;
  if (IdentityOf(live.ExtDescFile).Length == h.CutIfBytes) {
    SeekRecord(live.ExtDescFile, h.CutAt);
    TruncateAtPosition(live.ExtDescFile);
  }
  ReleaseWriteLease(live.ExtDescFile);
}

// Notes 8 and 9: from the mark to the flushed Copied mark.
void CopyBack(AreaFiles& live, CommitHeader& h, RecordFile& staged, RecordFile& pack) {
  if (h.Pack) {
    CopyBlocks(live, h, pack, 0, h.InPlace, 0);
    CopyBlocks(live, h, pack, h.InPlace, h.PackBlocks, h.OverflowAt);
  }
  CopyRecords(live, h, staged);
  if (h.Pack) {
    CutPackedFile(live, h);
    FlushRecordFile(live.ExtDescFile);
  }
  FlushRecordFile(live.ListingFile);
  h.Phase = Copied;
  WriteHeader(staged, h);
  FlushRecordFile(staged);
}

// --- The seal: from the last staged record to the mark (notes 3 to 7) ------

// Fills in the pack's part of the header: what goes in place, what must
// be appended, whether the file may be cut. False when the overflow could
// not be appended for want of room.
bool PlacePack(AreaFiles& live, AreaCommit& c, CommitHeader& h) {
  h.PackBlocks = c.PackedBlocks;
  int64_t length = IdentityOf(live.ExtDescFile).Length;
  int64_t reached = std::min(c.ReachedEnd, length / int64_t(ExtDescRecord::Size));
  h.InPlace = std::min(h.PackBlocks, reached);
  int64_t overflow = h.PackBlocks - h.InPlace;
  if (overflow == 0 && length == reached * int64_t(ExtDescRecord::Size)) {
    h.CutAt = h.PackBlocks;
    h.CutIfBytes = length;
  }
  int64_t room = overflow > 0 ? length + overflow * int64_t(ExtDescRecord::Size)
                              : h.InPlace * int64_t(ExtDescRecord::Size);
  if (TryReserveSpace(live.ExtDescFile, room) != 0) return false;
  if (overflow == 0) return true;
  // Blank blocks that end every chain: until the copy-back, nothing reaches
  // them, and a run stopped before its mark leaves them as dead blocks.
  ExtDescRecord blank;
  blank.SetNextBlock(-1);
  std::vector<ExtDescRecord> blanks(size_t(overflow), blank);
  int64_t first = 0;
  if (TryAppendRecordRun(live.ExtDescFile, blanks.data(), overflow, first) != 0) return false;
  h.OverflowAt = first;
  return true;
}

// Note 6: each late record with its chain packed as it is.
void StageLateUploads(AreaContext& area) {
  AreaCommit& c = area.Commit;
  for (LateUpload& upload : ReadLateUploads(area.Files, StagedCount(c))) {
    FileRecord record = upload.Record;
    record.SetExtDescStart(upload.Chain.empty() ? -1 : NextPackBlock(c));
    for (size_t k = 0; k < upload.Chain.size(); ++k) {
      PackBlock(c, upload.Chain[k], upload.From[k], k + 1 == upload.Chain.size());
    }
    StageRecord(c, upload.Record, record);
  }
}

// The blocks before `end` that no packed walk reached.
int64_t BlocksLeftOut(const AreaCommit& c, int64_t end) {
  int64_t left = 0;
  for (int64_t b = 0; b < end; ++b) left += !BlockMarked(c.Reached, b);
  return left;
}

bool Abandon(AreaFiles& live, AreaCommit& c) {
  CloseAndDeleteTemporaries(live, c);
  CloseLiveFiles(live, c);
  c = AreaCommit{};
  return false;
}

}  // namespace

int64_t StagedListingBytes(int64_t records) {
  return (records + 1 + TableRecordsFor(records)) * int64_t(FileRecord::Size);
}

void BeginStaging(AreaFiles& live, AreaCommit& c, bool withPack) {
  if (c.Active) return;
  c = AreaCommit{};
  c.Active = true;
  c.Pack = withPack;
  MustCreateNewRecordFile(c.Staged, AreaFileName(live, ".$B"), FileRecord::Size);
  CommitHeader h;
  h.Pack = withPack;
  h.Listing = MarkOf(live.ListingFile);
  if (withPack) h.ExtDesc = MarkOf(live.ExtDescFile);
  WriteHeader(c.Staged, h);
  if (!withPack) return;
  // Note 3: the pack file is this commit's only while a header says so, so
  // the header is on disk before the pack file is created.
  FlushRecordFile(c.Staged);
  MustCreateNewRecordFile(c.PackFile, AreaFileName(live, ".$BE"), ExtDescRecord::Size);
}

bool Staging(const AreaCommit& c) { return c.Active; }

void HoldStagedRecords(AreaCommit& c) { c.Hold = true; }

void StageRecord(AreaCommit& c, const FileRecord& asRead, const FileRecord& treated) {
  c.Changed.push_back(ChangedFields(asRead, treated));
  c.Pending.insert(c.Pending.end(), treated.Bytes.begin(), treated.Bytes.end());
  if (!c.Hold && c.Pending.size() >= ChunkRecords * FileRecord::Size) FlushPending(c);
}

int64_t StagedCount(const AreaCommit& c) { return int64_t(c.Changed.size()); }

int32_t PackBlock(AreaCommit& c, ExtDescRecord& block, int32_t from, bool last) {
  int32_t number = NextPackBlock(c);
  block.SetNextBlock(last ? -1 : number + 1);
  WriteRecordsAt(c.PackFile, number, 1, block.Bytes.data());
  c.PackSum = ChainSum(c.PackSum, block.Bytes.data(), ExtDescRecord::Size);
  c.ReachedEnd = std::max<int64_t>(c.ReachedEnd, int64_t(from) + 1);
  MarkBlock(c.Reached, from);
  ++c.PackedBlocks;
  return number;
}

int32_t NextPackBlock(const AreaCommit& c) { return static_cast<int32_t>(c.PackedBlocks); }

void SetStagedOrder(AreaCommit& c, std::vector<uint16_t> order) { c.Order = std::move(order); }

void CommitArea(AreaContext& area) {
  if (!area.Commit.Active) {
    CloseRecordFile(area.Files.ListingFile);
    return;
  }
  if (!SealCommit(area)) {
    area.Outcome.NoSpaceToSort = true;
    area.SortThisArea = false;  // nothing was committed: the listing keeps its order
    return;
  }
  // The blocks no chain reaches before the last one any chain does: gone
  // from the listing's view, and from the file once it is cut (note 7).
  if (area.Commit.Pack) area.Outcome.BlocksDropped = BlocksLeftOut(area.Commit, area.Commit.ReachedEnd);
  FinishCommit(area);
}

bool SealCommit(AreaContext& area) {
  AreaFiles& live = area.Files;
  AreaCommit& c = area.Commit;
  if (c.Pack) StageLateUploads(area);
  std::vector<uint32_t> order = NewOrder(c);
  if (c.Hold) {
    WriteHeldRecords(c, order);
  } else {
    FlushPending(c);
  }
  CommitHeader& h = c.Header;
  h.Pack = c.Pack;
  h.Sorted = c.Hold && !c.Order.empty();
  h.Records = c.Written;
  h.TableRecords = WriteSourceTable(c, order);
  h.ListingSum = c.ListingSum;
  h.PackSum = c.PackSum;
  // Note 5: the room first; nothing after the mark may need any.
  if (TryReserveSpace(live.ListingFile, h.Records * int64_t(FileRecord::Size)) != 0) return Abandon(live, c);
  if (c.Pack && !PlacePack(live, c, h)) return Abandon(live, c);
  // Note 4: the .FBE's length the mark names is on disk, so that a power
  // loss cannot make it shorter than the mark says (the blocks the pass
  // appended, a re-imported description's, are flushed with it).
  if (c.Pack) FlushRecordFile(live.ExtDescFile);
  h.Listing = MarkOf(live.ListingFile);
  if (c.Pack) h.ExtDesc = MarkOf(live.ExtDescFile);
  // Note 3: everything the mark covers is on disk before the mark.
  if (c.Pack) FlushRecordFile(c.PackFile);
  FlushRecordFile(c.Staged);
  FlushDirectoryOf(c.Staged);
  h.Phase = Complete;
  WriteHeader(c.Staged, h);
  FlushRecordFile(c.Staged);
  return true;
}

void FinishCommit(AreaContext& area) {
  AreaFiles& live = area.Files;
  AreaCommit& c = area.Commit;
  CopyBack(live, c.Header, c.Staged, c.PackFile);
  CloseLiveFiles(live, c);
  CloseAndDeleteTemporaries(live, c);
  c = AreaCommit{};
}

// --- Recovery (notes 4 and 10) ---------------------------------------------

namespace {

struct FoundTemporaries {
  RecoveryFacts Facts;
  CommitHeader Header;
  RecordFile Staged, Pack;
};

uint64_t SumOfFile(RecordFile& file, int64_t first, int64_t count, size_t size, bool& whole) {
  uint64_t sum = 0;
  std::vector<uint8_t> bytes(size_t(ChunkRecords) * size);
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(ChunkRecords, count - done);
    int64_t got = 0;
    if (TryReadRecordRun(file, first + done, n, bytes.data(), got) != 0 || got != n) {
      whole = false;
      return 0;
    }
    sum = SumRecords(sum, bytes.data(), n, size);
    done += n;
  }
  return sum;
}

// The live pair is the one the commit was staged from, and long enough
// for everything the copy-back writes.
bool Bound(AreaFiles& live, const CommitHeader& h) {
  LiveFileMark listing = MarkOf(live.ListingFile);
  if (!SameFile(listing, h.Listing) || listing.Bytes < h.Records * int64_t(FileRecord::Size)) return false;
  if (!h.Pack) return true;
  LiveFileMark ext = MarkOf(live.ExtDescFile);
  return SameFile(ext, h.ExtDesc) && ext.Bytes >= ExtDescBlocksNeeded(h) * int64_t(ExtDescRecord::Size);
}

void LookAtStaged(AreaFiles& live, FoundTemporaries& t, const CountedString& name) {
  RecoveryFacts& f = t.Facts;
  int error = OpenOwnRecordFile(t.Staged, name, FileRecord::Size);
  if (error == DosFileNotFound || error == DosPathNotFound) return;
  f.Staged = StagedFound::Foreign;
  if (error != 0) return;
  int64_t length = IdentityOf(t.Staged).Length;
  if (length == 0) {
    f.Staged = StagedFound::Empty;
    return;
  }
  FileRecord first;
  if (TryReadFileRecord(t.Staged, 0, first) != 0 || !HasCommitMagic(first)) return;
  if (!DecodeHeader(first, t.Header)) {
    // This program's header, damaged: whatever it marked cannot be trusted,
    // and the file may be the only copy of the new listing.
    f.Staged = StagedFound::Marked;
    return;
  }
  CommitHeader& h = t.Header;
  if (h.Phase == Building) {
    // Only an incomplete commit of this very area is dropped.
    if (SameFile(MarkOf(live.ListingFile), h.Listing)) f.Staged = StagedFound::Building;
    f.PackExpected = f.Staged == StagedFound::Building && h.Pack;
    return;
  }
  f.Staged = StagedFound::Marked;
  f.Phase = h.Phase;
  f.PackExpected = h.Pack;
  f.Bound = Bound(live, h);
  f.StagedWhole = true;
  uint64_t sum = SumOfFile(t.Staged, 1, h.Records + h.TableRecords, FileRecord::Size, f.StagedWhole);
  f.StagedWhole = f.StagedWhole && sum == h.ListingSum;
}

void LookAtPack(FoundTemporaries& t, const CountedString& name) {
  RecoveryFacts& f = t.Facts;
  int error = OpenOwnRecordFile(t.Pack, name, ExtDescRecord::Size);
  if (error == DosFileNotFound || error == DosPathNotFound) return;
  f.PackPresent = true;
  if (error != 0 || f.Staged != StagedFound::Marked || !f.PackExpected) return;
  f.PackWhole = true;
  uint64_t sum = SumOfFile(t.Pack, 0, t.Header.PackBlocks, ExtDescRecord::Size, f.PackWhole);
  f.PackWhole = f.PackWhole && sum == t.Header.PackSum;
}

}  // namespace

void RecoverAreaTemporaries(AreaFiles& live, bool stagedName, bool packName) {
  CountedString stagedFile = AreaFileName(live, ".$B");
  CountedString packFile = AreaFileName(live, ".$BE");
  FoundTemporaries t;
  t.Facts.NeedStagedName = stagedName;
  t.Facts.NeedPackName = packName;
  LookAtStaged(live, t, stagedFile);
  LookAtPack(t, packFile);
  RecoveryPlan plan = ChooseRecovery(t.Facts);
  if (plan.Refuse != Refusal::None) {
    CloseQuietly(t.Pack);
    CloseQuietly(t.Staged);
    RuntimeError(DosAccessDenied, plan.Refuse == Refusal::Staged ? stagedFile : packFile);
  }
  if (plan.CopyBack) CopyBack(live, t.Header, t.Staged, t.Pack);
  CloseQuietly(t.Pack);
  CloseQuietly(t.Staged);
  if (plan.DeletePack) DeleteTemporary(packFile);
  if (plan.DeleteStaged) DeleteTemporary(stagedFile);
}
