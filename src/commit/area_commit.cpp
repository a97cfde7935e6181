// The commit of an area: how a pass that renumbers the extended
// descriptions or reorders the listing replaces them beside a live BBS.
// Every rule it keeps is here, once; comments elsewhere point to these
// notes by number.
//
// 1. The live files. The BBS holds <name>.FB and <name>.FBE open and
//    writes them while the program runs, on one node or several: it appends
//    the blocks of an upload to the .FBE, then, some time later, the record
//    pointing at them to the .FB, then the index entry; and it rewrites
//    fields of records in place (a download count). The live files are
//    therefore never replaced or renamed, only written in place, and
//    nothing the BBS wrote is written over: not a block or record it
//    appended (notes 6, 7), not a field it rewrote (note 8).
//
// 2. The temporaries. <name>.$B holds the commit header in record 0 (commit/
//    commit_header.h), then the staged listing in its new order, then the
//    source table (for each staged record, the live record it was read
//    from and the fields the pass changed: 8 bytes each, 32-bit position,
//    16-bit field set, 2 zero bytes), then, for a sorted listing, the image
//    of the live records as the seal read them, then, for a pack, the final
//    place of each pack block (32 bits each); each part padded to whole
//    records. <name>.$BE holds the packed blocks, numbered from 0, linked in
//    that numbering. Both are created new (once needed, note 13), exclusively and without
//    following links: a file, directory or link under either name is not
//    this program's and is refused (note 10). Their names are made durable
//    in order: <name>.$B's entry is flushed before <name>.$BE is created,
//    and <name>.$BE's removal is flushed before <name>.$B is deleted, so
//    that no power loss leaves a <name>.$BE without the header that claims
//    it.
//
// 3. The phases, in the header. Building is written when <name>.$B is
//    created, with the identity of the live pair (device, inode and a birth
//    stamp, host/record_run.h: TryBirthOf, so that a listing deleted and
//    written anew under the same inode is not taken for it). Complete, the
//    mark, is written only after everything it covers is flushed (note 4);
//    it carries the checksums (XXH3, chained record by record) of all that
//    follows the header and of the pack, the live pair's identity and
//    length, and where the pack's blocks go (note 7). Writing (a sorted
//    listing) is flushed before the first live record is written; Pointed
//    (a pack) after every record points at the staged copy of its chain;
//    Copied after the copy-back is flushed, before either temporary goes.
//
// 4. What a mark guarantees. A Complete header on disk means that every
//    byte it covers is on disk and that the room the copy-back needs is
//    reserved (note 5). A marked commit is applied only to the pair it
//    names, when the .FB holds at least its records and the .FBE the blocks
//    the phase needs (its staged copy was flushed before the mark), and only
//    when every staged byte is there and checks. Otherwise it is never
//    applied and never deleted: the run ends with error 5 naming it, before
//    anything of the area changes (the README tells the operator what to do).
//
// 5. Room. The listing's room is reserved (fallocate) before the mark; the
//    pack's staged copy is appended before it. After the mark no write
//    needs room the files do not have. A reservation or append that fails
//    leaves the area uncommitted: the temporaries are deleted, the live
//    files are as they were (an append that failed takes its own bytes
//    back) and the closing report says there was not enough space.
//
// 6. Late uploads (commit/late_uploads.cpp). Before the mark the listing is
//    counted once more; every record beyond those staged is staged after
//    them with its chain packed as it is (the pass's treatment is not
//    applied to it). Records the BBS appends after that count are never
//    written: the copy-back writes records 0 to n-1 only, and their blocks
//    are kept (note 7).
//
// 7. Blocks. The pack never writes a block some record may point at. It
//    goes in three steps, so that at every moment every record points at a
//    complete chain of its own text:
//    - before the mark, the packed chains are written to the live .FBE as
//      one run (the staged copy, at StagingAt, linked in live numbers), and
//      flushed; nothing points there yet. Its room is added to the file in
//      one step of its length (host/record_run.h: TryAppendBlankRun), with
//      a gap of GapBlocks zero blocks before it: a BBS that took the length
//      before that step writes its upload at the old end, into the gap,
//      where its record will point, never into the copy. The gap is
//      widened so that the final places (below) end before the copy, also
//      when a chain reached from two records makes the pack longer than
//      the file was. Pointers that led past the old end are ended first
//      (EndBrokenPointers), or they would lead into the copy;
//    - the records are written pointing at the staged copy (Pointed);
//    - then the chains are written to their final places from block 0, the
//      records are pointed there, and the .FBE is cut after the last final
//      or kept block, which drops the staged copy and every dead block.
//    Kept blocks, never written or moved: the blocks no packed chain
//    reached, that this program did not append, and that an upload may
//    still be on its way to (its record not yet in the listing): every such
//    block appended after the area began (a gap block something wrote
//    into among them), and, when the BBS wrote the .FBE less than
//    QuietSeconds before the area began, every such block at all. A BBS
//    quiet that long has finished every upload it started (it writes the
//    record right after the blocks), so its unreached blocks are dead and
//    go. Should the final places still reach the staged copy (an upload
//    wrote into the gap in the moment between), the staged copy stays
//    final and the front of the file stays dead until the next pack. A
//    .FBE that ends in a partial block (another program writing one in
//    pieces) is not packed in this run. The cut is made only when the
//    file's length is still the one the pack left, under a byte-range lock
//    on the tail (host/record_lock.h) and, where the system grants one, a
//    write lease; otherwise the staged copy stays, dead, for a later pack.
//    An upload whose program read the length before the copy's room was
//    added but writes with the system's append (after the copy) points into
//    the gap and shows no extended description: nothing another program
//    does can keep such an append from landing elsewhere than it points,
//    and two such BBS nodes do the same to each other.
//
// 8. Records. Each staged record takes from the staged copy the fields the
//    pass changed, and every other field from the live record it was read
//    from: its own record, by position, never another that happens to name
//    the same file. It is read right before it is written (an unsorted
//    listing chunk by chunk, a sorted one in one read, then one write), so
//    a field the BBS rewrote since the pass read the record keeps the BBS's
//    value. A sorted listing writes records over other records' places: a
//    copy-back cut off there is finished from the image the seal took
//    (phase Writing), losing only a field the BBS rewrote between the seal
//    and the crash. After each write the records are read back: one that
//    the BBS wrote back stale in between (read before our write, written
//    after it) is repaired: the fields it changed go to the record's new
//    place, and ours are written again. What holds without the lease: a
//    BBS write that lands between our read and our write of the same
//    record (microseconds) is lost; one it prepared before our write and
//    writes after our check (a download that began before the commit and
//    ended after it) writes the old record's fields over the new record at
//    that place. Under a write lease on the .FB nothing can write in
//    between.
//    Before any record is written the copy-back takes a write lock on the
//    listing's records (host/record_lock.h): the lock a BBS's host takes
//    for a DOS program that locks the record it updates is waited for, and
//    one held longer than RecordLockWaitMs leaves the marked commit, with a
//    warning, for a later run to finish (note 10), as one cut off would be.
//
// 9. The copy-back. Records (pointing at the staged copy, for a pack),
//    flushed; Pointed; the final blocks, flushed; the records pointed at
//    them, flushed; the cut; both files flushed; Copied, flushed; then
//    <name>.$BE is deleted, the directory flushed, then <name>.$B. Each
//    step writes the same bytes when it is done again, so a copy-back
//    that was cut off is simply done again from its phase.
//
// 10. Recovery, at the start of every area whose files open, processed or
//    skipped, before anything else: the choice is ChooseRecovery (commit/
//    commit_recovery.h), a pure function of what is found and of the names
//    the run needs. Complete, Writing or Pointed: checked (note 4), copied
//    back from its phase, deleted. Copied: deleted. Building, or created
//    empty: deleted. A file that is not this program's (no header, a link,
//    another area's): left alone, or refused with error 5 naming it when
//    the run needs the name.
//
// 11. What an interrupted run leaves, in every case: before the mark, the
//    live files as they were, with only what the pass writes in place
//    (note 12) and the dead blocks of a staged copy not marked; after it, a
//    marked commit the next run of any option set finishes. The BBS's own
//    writes are kept in both.
//
// 12. Written in place during the pass, before any mark: /F formats blocks
//    over the live .FBE, each line only from text it held, the treated
//    blocks held a while and written in runs of consecutive ones
//    (bbsdata/block_cache.h), each checked just before against the file so
//    that a block another program rewrote is not written over; an
//    interrupted /F leaves each block formatted or as it was, and at most
//    the blocks of the one write that was cut (a power loss can cut a write
//    anywhere, a kill at a page boundary) holding part of each. Formatting
//    is idempotent on a block formatted whole, so the next run gives the
//    same text. Without a staged listing a record is written back in place
//    with only the fields the pass changed (maint/process_area.cpp): a
//    field the BBS rewrites is never written over.
//
// 13. Nothing to move. The temporaries are made only when the commit first
//    needs them: when a packed block is not the live block of its number
//    linked as it is (a chain out of place, a dead block before it, a link
//    the walk ended), when records go out to <name>.$B unsorted (every
//    ChunkRecords), or at the seal. Until then every packed block equals
//    the live block of its number, which the pass has already written as
//    treated, so the blocks packed so far are copied from there when the
//    temporaries are made. A commit whose sort leaves the order as it is
//    and whose pack would be the identity (every chain in place, no record
//    staged late, no block outside the chains) is not sealed: each record
//    gets its changed fields in place, as a pass without a staged listing
//    writes them (note 12), and the temporaries, if any were made, go while
//    still Building. Nothing moves, so every moment of it is a state that
//    note 12 already allows: each record old or treated, field by field,
//    each block old or treated, every record pointing at its own chain.
#include "commit/area_commit.h"

#include <algorithm>

#include "bbsdata/area_files.h"
#include "commit/commit_header.h"
#include "commit/commit_recovery.h"
#include "commit/late_uploads.h"
#include "host/files/file_lease.h"
#include "host/files/file_ops.h"
#include "host/files/record_lock.h"
#include "host/io/dos_error.h"
#include "runerror/record_io.h"
#include "runerror/runtime_error.h"
#include "util/block_set.h"
#include "util/checksum.h"

namespace {

constexpr int64_t ChunkRecords = 256;  // records or blocks per call when copying
constexpr size_t SourceBytes = 8;      // one entry of the source table (note 2)
constexpr size_t MapBytes = 4;         // one final place (note 2)
constexpr int CutLockWaitMs = 200;     // how long the cut waits for a lock on the tail
// How long the copy-back waits for the BBS's record locks on the listing
// (a download count takes it for a moment) before it leaves the commit
// marked, for a later run.
constexpr int RecordLockWaitMs = 2000;
// Blocks left between the end of the .FBE and the staged copy (note 7): an
// upload whose program took the length before the copy was appended writes
// its chain there, where its record points, not over the copy.
constexpr int64_t GapBlocks = 32;

int64_t RecordsFor(int64_t entries, size_t bytes) {
  return (entries * int64_t(bytes) + int64_t(FileRecord::Size) - 1) / int64_t(FileRecord::Size);
}

uint64_t SumRecords(uint64_t sum, const uint8_t* bytes, int64_t count, size_t size) {
  for (int64_t k = 0; k < count; ++k) sum = ChainSum(sum, bytes + k * int64_t(size), size);
  return sum;
}

LiveFileMark MarkOf(RecordFile& file) {
  FileIdentity id = IdentityOf(file);
  return LiveFileMark{id.Device, id.Inode, id.Length, BirthOf(file)};
}

bool SameFile(const LiveFileMark& a, const LiveFileMark& b) {
  return a.Device == b.Device && a.Inode == b.Inode && a.Born == b.Born;
}

void WriteHeader(RecordFile& staged, const CommitHeader& h) { WriteFileRecord(staged, 0, EncodeHeader(h)); }

void WritePhase(RecordFile& staged, CommitHeader& h, uint8_t phase) {
  h.Phase = phase;
  WriteHeader(staged, h);
  FlushRecordFile(staged);
}

// Where each part of <name>.$B begins (note 2).
int64_t TableAt(const CommitHeader& h) { return 1 + h.Records; }
int64_t ImageAt(const CommitHeader& h) { return TableAt(h) + h.TableRecords; }
int64_t MapAt(const CommitHeader& h) { return ImageAt(h) + h.ImageRecords; }

// --- Staging -------------------------------------------------------------

void WriteStaged(AreaCommit& c, const uint8_t* records, int64_t count) {
  WriteRecordsAt(c.Staged, 1 + c.Written, count, records);
  c.ListingSum = SumRecords(c.ListingSum, records, count, FileRecord::Size);
  c.Written += count;
}

// A part after the staged records, padded to whole records.
int64_t WritePart(AreaCommit& c, int64_t at, std::vector<uint8_t> bytes) {
  int64_t records = RecordsFor(int64_t(bytes.size()), 1);
  bytes.resize(size_t(records) * FileRecord::Size, 0);
  WriteRecordsAt(c.Staged, at, records, bytes.data());
  c.ListingSum = SumRecords(c.ListingSum, bytes.data(), records, FileRecord::Size);
  return records;
}

void MakeTemporaries(AreaCommit& c);

void FlushPending(AreaCommit& c) {
  MakeTemporaries(c);
  WriteStaged(c, c.Pending.data(), int64_t(c.Pending.size() / FileRecord::Size));
  c.Pending.clear();
}

// Anything under the name, a link to nowhere too, as the exclusive
// creation would find it.
void RefuseTakenName(const CountedString& name) {
  RecordFile probe;
  int error = OpenOwnRecordFile(probe, name, 1);
  CloseQuietly(probe);
  if (error != DosFileNotFound && error != DosPathNotFound) RuntimeError(DosAccessDenied, name);
}

// The pack blocks numbered before the temporaries were made are the live
// blocks of the same numbers, linked as they are (note 13): copied from
// there, and summed as copied.
void CopyPackedSoFar(AreaCommit& c) {
  std::vector<ExtDescRecord> blocks(static_cast<size_t>(ChunkRecords));
  c.PackSum = 0;
  for (int64_t done = 0; done < c.PackedBlocks; done += ChunkRecords) {
    int64_t n = std::min(ChunkRecords, c.PackedBlocks - done);
    if (ReadRecordRun(c.Live->ExtDescFile, done, n, blocks.data()) != n)
      RuntimeError(DosReadError, c.Live->ExtDescFile.DosName);
    WriteRecordsAt(c.PackFile, done, n, blocks.data());
    c.PackSum = SumRecords(c.PackSum, blocks.front().Bytes.data(), n, ExtDescRecord::Size);
  }
}

// Note 2: <name>.$B with its Building header, and for a pack <name>.$BE
// after the header's name is on disk. A second call adds nothing.
void MakeTemporaries(AreaCommit& c) {
  if (c.FilesMade) return;
  c.FilesMade = true;
  AreaFiles& live = *c.Live;
  MustCreateNewRecordFile(c.Staged, AreaFileName(live, ".$B"), FileRecord::Size);
  CommitHeader h;
  h.Pack = c.Pack;
  h.Listing = MarkOf(live.ListingFile);
  if (c.Pack) h.ExtDesc = MarkOf(live.ExtDescFile);
  WriteHeader(c.Staged, h);
  if (!c.Pack) return;
  // The pack file is this commit's only while a header says so, so the
  // header and its name are on disk before the pack file is created.
  FlushRecordFile(c.Staged);
  FlushDirectoryOf(c.Staged);
  MustCreateNewRecordFile(c.PackFile, AreaFileName(live, ".$BE"), ExtDescRecord::Size);
  CopyPackedSoFar(c);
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
  std::vector<uint8_t> chunk;
  chunk.reserve(ChunkRecords * FileRecord::Size);
  for (size_t j = 0; j < order.size(); ++j) {
    const uint8_t* record = c.Pending.data() + size_t(order[j]) * FileRecord::Size;
    chunk.insert(chunk.end(), record, record + FileRecord::Size);
    if (chunk.size() == ChunkRecords * FileRecord::Size) {
      WriteStaged(c, chunk.data(), ChunkRecords);
      chunk.clear();
    }
  }
  WriteStaged(c, chunk.data(), int64_t(chunk.size() / FileRecord::Size));
  std::vector<uint8_t>().swap(c.Pending);  // the copy-back needs the room
}

// The source table (note 2), in the new order. A pack renumbers every
// chain, so the start pointer is always the pass's, even where the new
// number happens to equal the old one.
int64_t WriteSourceTable(AreaCommit& c, int64_t at, const std::vector<uint32_t>& order) {
  std::vector<uint8_t> table(order.size() * SourceBytes, 0);
  FieldSet forced = c.Pack ? ExtDescStartField : FieldSet(0);
  for (size_t j = 0; j < order.size(); ++j) {
    SetU32(table.data(), j * SourceBytes, order[j]);
    SetU16(table.data(), j * SourceBytes + 4, FieldSet(c.Changed[order[j]] | forced));
  }
  return WritePart(c, at, std::move(table));
}

void DeleteTemporary(const CountedString& name) {
  int error = DeleteDosFile(name);
  if (error != 0 && error != DosFileNotFound) RuntimeError(error, name);
}

// Note 2: the pack file goes first, and its removal is durable before the
// listing temporary that claims it goes.
void DeleteTemporaries(const AreaFiles& live, bool pack, RecordFile& staged) {
  if (pack) {
    DeleteTemporary(AreaFileName(live, ".$BE"));
    FlushDirectoryOf(staged);
  }
  CloseRecordFile(staged);
  DeleteTemporary(AreaFileName(live, ".$B"));
}

void CloseAndDeleteTemporaries(const AreaFiles& live, AreaCommit& c) {
  if (c.Pack) CloseRecordFile(c.PackFile);
  DeleteTemporaries(live, c.Pack, c.Staged);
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

// What the copy-back reads of <name>.$B besides the records.
struct CommitParts {
  std::vector<SourceEntry> Table;
  std::vector<FileRecord> Image;  // sorted listings only
  std::vector<int32_t> Final;     // packs only
};

void ReadExactly(RecordFile& file, int64_t first, int64_t count, void* into) {
  if (ReadRecordRun(file, first, count, into) != count) RuntimeError(DosReadError, file.DosName);
}

std::vector<uint8_t> ReadPart(RecordFile& staged, int64_t at, int64_t records) {
  std::vector<uint8_t> bytes(size_t(records) * FileRecord::Size);
  ReadExactly(staged, at, records, bytes.data());
  return bytes;
}

CommitParts ReadParts(RecordFile& staged, const CommitHeader& h) {
  CommitParts parts;
  std::vector<uint8_t> table = ReadPart(staged, TableAt(h), h.TableRecords);
  parts.Table.resize(size_t(h.Records));
  for (size_t j = 0; j < parts.Table.size(); ++j) {
    parts.Table[j].Position = GetU32(table.data(), j * SourceBytes);
    parts.Table[j].Changed = GetU16(table.data(), j * SourceBytes + 4);
  }
  // The image is the base only of a copy-back cut off while writing (note
  // 8); the live records are it otherwise.
  if (h.ImageRecords > 0 && h.Phase == Writing) {
    parts.Image.resize(size_t(h.ImageRecords));
    ReadExactly(staged, ImageAt(h), h.ImageRecords, parts.Image.data());
  }
  std::vector<uint8_t> map = ReadPart(staged, MapAt(h), h.MapRecords);
  parts.Final.resize(size_t(h.PackBlocks));
  for (size_t k = 0; k < parts.Final.size(); ++k) parts.Final[k] = GetI32(map.data(), k * MapBytes);
  return parts;
}

// Pack blocks [from, from + n) with their links renumbered by `place`.
void ReadPackRun(RecordFile& pack, int64_t from, int64_t n, std::vector<ExtDescRecord>& blocks,
                 const std::vector<int32_t>* place, const CommitHeader& h) {
  blocks.resize(size_t(n));
  ReadExactly(pack, from, n, blocks.data());
  for (ExtDescRecord& b : blocks) {
    int32_t next = b.NextBlock();
    if (next < 0) continue;
    b.SetNextBlock(place != nullptr ? (*place)[size_t(next)] : StagedBlockNumber(h, next));
  }
}

// The staged copy (note 7): every pack block at StagingAt + its number.
void CopyStagedChains(AreaFiles& live, const CommitHeader& h, RecordFile& pack) {
  std::vector<ExtDescRecord> blocks;
  for (int64_t done = 0; done < h.PackBlocks; done += ChunkRecords) {
    int64_t n = std::min(ChunkRecords, h.PackBlocks - done);
    ReadPackRun(pack, done, n, blocks, nullptr, h);
    WriteRecordsAt(live.ExtDescFile, h.StagingAt + done, n, blocks.data());
  }
}

// The final chains (note 7): each pack block at its place, neighbours
// joined into one write.
void MoveChains(AreaFiles& live, const CommitHeader& h, RecordFile& pack, const std::vector<int32_t>& place) {
  std::vector<ExtDescRecord> blocks;
  for (int64_t done = 0; done < h.PackBlocks; done += ChunkRecords) {
    int64_t n = std::min(ChunkRecords, h.PackBlocks - done);
    ReadPackRun(pack, done, n, blocks, &place, h);
    for (int64_t k = 0; k < n;) {
      int64_t run = 1;
      while (k + run < n && place[size_t(done + k + run)] == place[size_t(done + k)] + run) ++run;
      WriteRecordsAt(live.ExtDescFile, place[size_t(done + k)], run, blocks.data() + k);
      k += run;
    }
  }
}

// The record a staged one becomes over `base`, the live record it stands
// for (note 8); a pack's start pointer goes to the staged copy.
FileRecord Merged(const FileRecord& staged, const SourceEntry& s, const FileRecord& base, const CommitHeader& h) {
  FileRecord merged = MergeFields(staged, s.Changed, base);
  if (h.Pack) merged.SetExtDescStart(StagedBlockNumber(h, staged.ExtDescStart()));
  return merged;
}

// Writes records [first, first + n) of the merged listing, reads them back
// and repairs a stale write (note 8). `before` holds what was live there.
void WriteChecked(AreaFiles& live, int64_t first, std::vector<FileRecord>& merged,
                  const std::vector<FileRecord>& before, const std::vector<int64_t>& homeOf) {
  int64_t n = int64_t(merged.size());
  WriteRecordsAt(live.ListingFile, first, n, merged.data());
  std::vector<FileRecord> found(static_cast<size_t>(n));
  int64_t got = ReadRecordRun(live.ListingFile, first, n, found.data());
  bool repaired = false;
  for (int64_t k = 0; k < got; ++k) {
    int64_t home = homeOf.empty() ? k : homeOf[size_t(k)];
    if (home < 0 || home >= n) continue;
    if (RepairStaleWrite(before[size_t(k)], merged[size_t(k)], merged[size_t(home)], found[size_t(k)])) repaired = true;
  }
  if (repaired) WriteRecordsAt(live.ListingFile, first, n, merged.data());
}

// Note 8, a listing in pass order: chunk by chunk, each record over its own.
void CopyRecordsInOrder(AreaFiles& live, const CommitHeader& h, RecordFile& stagedFile, const CommitParts& parts) {
  for (int64_t first = 0; first < h.Records; first += ChunkRecords) {
    int64_t n = std::min(ChunkRecords, h.Records - first);
    std::vector<FileRecord> merged(static_cast<size_t>(n)), current(static_cast<size_t>(n));
    ReadExactly(stagedFile, 1 + first, n, merged.data());
    int64_t got = ReadRecordRun(live.ListingFile, first, n, current.data());
    for (int64_t k = 0; k < n; ++k) {
      const FileRecord& base = k < got ? current[size_t(k)] : merged[size_t(k)];
      merged[size_t(k)] = Merged(merged[size_t(k)], parts.Table[size_t(first + k)], base, h);
    }
    WriteChecked(live, first, merged, current, {});
  }
}

// Note 8, a sorted listing: read whole, merged, written whole. Before the
// first write the phase says that the image, not the live listing, holds
// the records' old fields from now on.
void CopyRecordsSorted(AreaFiles& live, CommitHeader& h, RecordFile& stagedFile, const CommitParts& parts) {
  int64_t n = h.Records;
  std::vector<FileRecord> merged(static_cast<size_t>(n)), current(static_cast<size_t>(n));
  ReadExactly(stagedFile, 1, n, merged.data());
  const std::vector<FileRecord>* base = &parts.Image;
  if (h.Phase == Complete) {
    WritePhase(stagedFile, h, Writing);
    ReadExactly(live.ListingFile, 0, n, current.data());  // the mark checked its length
    base = &current;
  }
  std::vector<int64_t> homeOf(size_t(n), -1);
  for (int64_t j = 0; j < n; ++j) {
    const SourceEntry& s = parts.Table[size_t(j)];
    merged[size_t(j)] = Merged(merged[size_t(j)], s, (*base)[s.Position], h);
    homeOf[s.Position] = j;
  }
  WriteChecked(live, 0, merged, *base, homeOf);
}

// Note 7: every start pointer into the staged copy goes to the final place.
void PointAtFinalChains(AreaFiles& live, const CommitHeader& h, const std::vector<int32_t>& place) {
  auto repoint = [&](std::vector<FileRecord>& records) {
    bool any = false;
    for (FileRecord& r : records) {
      int64_t k = int64_t(r.ExtDescStart()) - h.StagingAt;
      if (k < 0 || k >= h.PackBlocks) continue;
      r.SetExtDescStart(place[size_t(k)]);
      any = true;
    }
    return any;
  };
  for (int64_t first = 0; first < h.Records; first += ChunkRecords) {
    int64_t n = std::min(ChunkRecords, h.Records - first);
    std::vector<FileRecord> records(static_cast<size_t>(n));
    // Read back after the write: a record the BBS wrote back with an old
    // pointer in between is pointed again (note 8).
    for (int pass = 0; pass < 2; ++pass) {
      records.resize(size_t(ReadRecordRun(live.ListingFile, first, n, records.data())));
      if (!repoint(records)) break;
      WriteRecordsAt(live.ListingFile, first, int64_t(records.size()), records.data());
      records.resize(size_t(n));
    }
  }
}

// Note 7: the blocks of the gap that the move writes (with the pack) or
// the cut drops are as this program left them: zero, or the chain block
// the move puts there. An upload that took the file's end before the gap
// was added may write there a moment after; then neither is done.
bool GapUntouched(AreaFiles& live, const CommitHeader& h, const std::vector<int32_t>& place, RecordFile* pack) {
  // Once cut (a copy-back done again), the gap is gone from the file.
  std::vector<ExtDescRecord> gap(static_cast<size_t>(h.StagingAt - h.GapAt));
  int64_t blocks = ReadRecordRun(live.ExtDescFile, h.GapAt, int64_t(gap.size()), gap.data());
  gap.resize(size_t(blocks));
  const ExtDescRecord zero;
  std::vector<bool> placed(static_cast<size_t>(blocks), false);
  if (pack != nullptr) {
    // The places rise with the pack's numbers: those in the gap are its last blocks.
    int64_t first = std::lower_bound(place.begin(), place.end(), int32_t(h.GapAt)) - place.begin();
    std::vector<ExtDescRecord> moved;
    for (int64_t k = first; k < h.PackBlocks; k += ChunkRecords) {
      int64_t n = std::min(ChunkRecords, h.PackBlocks - k);
      ReadPackRun(*pack, k, n, moved, &place, h);
      for (int64_t j = 0; j < n; ++j) {
        size_t at = size_t(place[size_t(k + j)] - h.GapAt);
        if (at >= gap.size()) continue;
        placed[at] = true;
        if (gap[at].Bytes != zero.Bytes && gap[at].Bytes != moved[size_t(j)].Bytes) return false;
      }
    }
  }
  for (int64_t k = 0; k < blocks; ++k) {
    bool dropped = h.CutAt >= 0 && h.GapAt + k >= h.CutAt;
    if (dropped && !placed[size_t(k)] && gap[size_t(k)].Bytes != zero.Bytes) return false;
  }
  return true;
}

// Note 7: the cut, only at the length the pack left, with the tail locked.
bool CutPackedFile(AreaFiles& live, const CommitHeader& h, const std::vector<int32_t>& place) {
  if (h.CutAt < 0) return false;
  int64_t from = h.CutAt * int64_t(ExtDescRecord::Size);
  if (!TryLockRange(live.ExtDescFile, from, 0, CutLockWaitMs)) return false;
  bool leased = TakeWriteLease(live.ExtDescFile);
  bool cut = IdentityOf(live.ExtDescFile).Length == h.CutIfBytes && GapUntouched(live, h, place, nullptr);
  if (cut) {
    SeekRecord(live.ExtDescFile, h.CutAt);
    TruncateAtPosition(live.ExtDescFile);
  }
  if (leased) ReleaseWriteLease(live.ExtDescFile);
  UnlockRange(live.ExtDescFile, from, 0);
  return cut;
}

// Notes 7 to 9: from the phase on disk to the flushed Copied mark. True
// when the .FBE was cut.
bool CopyBack(AreaFiles& live, CommitHeader& h, RecordFile& staged, RecordFile& pack) {
  CommitParts parts = ReadParts(staged, h);
  bool cut = false;
  if (h.Phase == Complete || h.Phase == Writing) {
    // Note 8: a BBS that opens the listing for each write waits while the
    // lease is held; one that holds it open denies the lease.
    bool leased = TakeWriteLease(live.ListingFile);
    if (h.Sorted) {
      CopyRecordsSorted(live, h, staged, parts);
    } else {
      CopyRecordsInOrder(live, h, staged, parts);
    }
    if (leased) ReleaseWriteLease(live.ListingFile);
    FlushRecordFile(live.ListingFile);
    if (h.Pack) WritePhase(staged, h, Pointed);
  }
  if (h.Pack && h.Move && GapUntouched(live, h, parts.Final, &pack)) {
    MoveChains(live, h, pack, parts.Final);
    FlushRecordFile(live.ExtDescFile);
    bool leased = TakeWriteLease(live.ListingFile);
    PointAtFinalChains(live, h, parts.Final);
    if (leased) ReleaseWriteLease(live.ListingFile);
    FlushRecordFile(live.ListingFile);
    cut = CutPackedFile(live, h, parts.Final);
    FlushRecordFile(live.ExtDescFile);
  }
  WritePhase(staged, h, Copied);
  return cut;
}

// --- The seal: from the last staged record to the mark (notes 3 to 7) ------

// The blocks of the gap that are still as this program added them (all
// zero); the others were written by an upload and are kept.
void MarkOwnGap(AreaFiles& live, int64_t from, int64_t to, std::vector<uint64_t>& own) {
  std::vector<ExtDescRecord> gap(static_cast<size_t>(to - from));
  int64_t got = ReadRecordRun(live.ExtDescFile, from, to - from, gap.data());
  ExtDescRecord blank;
  for (int64_t k = 0; k < got; ++k) {
    if (gap[size_t(k)].Bytes == blank.Bytes) MarkBlock(own, from + k);
  }
}

// Whether live block b stays where it is (note 7): no packed chain
// reached it, this program did not append it, and an upload may be on its
// way to it.
bool KeptBlock(const AreaCommit& c, const std::vector<uint64_t>& own, int64_t b) {
  return !BlockMarked(c.Reached, b) && !BlockMarked(own, b) && (c.ExtDescRecent || b >= c.BlocksAtStart);
}

std::vector<uint64_t> OwnAppends(const RecordFile& file, int64_t below) {
  std::vector<uint64_t> own;
  for (const auto& [first, count] : file.Appended) {
    for (int64_t b = first; b < first + count && b < below; ++b) MarkBlock(own, b);
  }
  return own;
}

// The final place of each pack block: from block 0 on, around the kept
// ones. Fills in the header's move, cut and kept count.
std::vector<int32_t> PlaceChains(const AreaCommit& c, AreaFiles& live, std::vector<uint64_t> own, CommitHeader& h,
                                 int64_t& dropped) {
  MarkOwnGap(live, h.GapAt, h.StagingAt, own);
  std::vector<int32_t> place(size_t(h.PackBlocks));
  int64_t at = 0;
  int64_t lastKept = -1;
  h.KeptBlocks = 0;
  dropped = 0;
  for (int64_t b = 0; b < h.StagingAt; ++b) {
    if (KeptBlock(c, own, b)) {
      ++h.KeptBlocks;
      lastKept = b;
    } else if (b < h.GapAt && !BlockMarked(c.Reached, b)) {
      ++dropped;  // a dead block of the file as it was
    }
  }
  for (size_t k = 0; k < place.size(); ++k) {
    while (at < h.StagingAt && KeptBlock(c, own, at)) ++at;
    place[k] = int32_t(at++);
  }
  h.Move = place.empty() || place.back() < h.StagingAt;
  if (!h.Move) {
    // The staged copy is final; the blocks before it all stay until the next pack.
    h.KeptBlocks = h.StagingAt;
    h.CutAt = -1;
    dropped = 0;
    return place;
  }
  h.CutAt = std::max<int64_t>(place.empty() ? 0 : place.back() + 1, lastKept + 1);
  h.CutIfBytes = (h.StagingAt + h.PackBlocks) * int64_t(ExtDescRecord::Size);
  return place;
}

std::vector<uint8_t> MapBytesOf(const std::vector<int32_t>& place) {
  std::vector<uint8_t> bytes(place.size() * MapBytes, 0);
  for (size_t k = 0; k < place.size(); ++k) SetI32(bytes.data(), k * MapBytes, place[k]);
  return bytes;
}

// Note 7: a pointer past the end of the .FBE ends its chain; once the
// staged copy lies there, it would lead into another file's blocks. Each
// is ended in place first (the reader sees no change), and flushed.
void EndBrokenPointers(AreaFiles& live, const AreaCommit& c) {
  if (c.BrokenStarts.empty() && c.BrokenLinks.empty()) return;
  int64_t blocks = RecordCount(live.ExtDescFile);
  uint8_t none[4];
  SetI32(none, 0, -1);
  for (int64_t p : c.BrokenStarts) {
    FileRecord r;
    ReadFileRecord(live.ListingFile, p, r);
    if (r.ExtDescStart() >= blocks) WriteBytesAt(live.ListingFile, p * int64_t(FileRecord::Size) + 59, none, 4);
  }
  for (int32_t b : c.BrokenLinks) {
    ExtDescRecord block;
    ReadExtDescRecord(live.ExtDescFile, b, block);
    if (block.NextBlock() >= blocks)
      WriteBytesAt(live.ExtDescFile, int64_t(b) * int64_t(ExtDescRecord::Size) + 243, none, 4);
  }
  FlushRecordFile(live.ListingFile);
  FlushRecordFile(live.ExtDescFile);
}

// Note 7: the blocks between the end of the .FBE and the staged copy: the
// gap, and more where the packed chains with the kept blocks need more room
// than the file has, so that their final places end before the copy.
int64_t BlanksBeforeCopy(AreaFiles& live, const AreaCommit& c, const std::vector<uint64_t>& own, int64_t packed) {
  int64_t end = RecordCount(live.ExtDescFile);
  int64_t kept = 0;
  for (int64_t b = 0; b < end; ++b) kept += KeptBlock(c, own, b);
  return std::max(GapBlocks, packed + kept + GapBlocks - end);
}

// Note 7: the staged copy appended after its gap and flushed, the final
// places chosen.
SealResult StageChains(AreaFiles& live, AreaCommit& c, CommitHeader& h, std::vector<int32_t>& place) {
  h.PackBlocks = c.PackedBlocks;
  EndBrokenPointers(live, c);
  int64_t at = 0;
  // What this program appended itself, all before the staged copy's room.
  std::vector<uint64_t> own = OwnAppends(live.ExtDescFile, RecordCount(live.ExtDescFile));
  int64_t blanks = BlanksBeforeCopy(live, c, own, h.PackBlocks);
  int error = TryAppendBlankRun(live.ExtDescFile, blanks + h.PackBlocks, at);
  if (error == DosLockViolation) return SealResult::UploadUnderWay;
  if (error != 0) return SealResult::NoRoom;
  h.GapAt = at;
  h.StagingAt = at + blanks;
  CopyStagedChains(live, h, c.PackFile);
  place = PlaceChains(c, live, std::move(own), h, c.Dropped);
  return SealResult::Sealed;
}

// Note 6: each late record with its chain packed as it is.
void StageLateUploads(AreaFiles& live, AreaCommit& c) {
  for (LateUpload& upload : ReadLateUploads(live, StagedCount(c))) {
    FileRecord record = upload.Record;
    record.SetExtDescStart(upload.Chain.empty() ? -1 : NextPackBlock(c));
    for (size_t k = 0; k < upload.Chain.size(); ++k) {
      PackBlock(c, upload.Chain[k], upload.From[k], k + 1 == upload.Chain.size());
    }
    StageRecord(c, upload.Record, record);
  }
}

SealResult Abandon(AreaFiles& live, AreaCommit& c, SealResult why) {
  CloseAndDeleteTemporaries(live, c);
  CloseLiveFiles(live, c);
  c = AreaCommit{};
  return why;
}

// The live records as the seal reads them, by position (note 8).
std::vector<uint8_t> LiveImage(AreaFiles& live, int64_t records) {
  std::vector<uint8_t> image(size_t(records) * FileRecord::Size);
  ReadExactly(live.ListingFile, 0, records, image.data());
  return image;
}

// Note 8: the copy-back writes the listing's records only while no other
// program holds a lock on any of them; the BBS's host takes such locks for
// a DOS program that locks a record.
bool LockListedRecords(AreaFiles& live, const CommitHeader& h) {
  return TryLockRange(live.ListingFile, 0, h.Records * int64_t(FileRecord::Size), RecordLockWaitMs);
}

void UnlockListedRecords(AreaFiles& live, const CommitHeader& h) {
  UnlockRange(live.ListingFile, 0, h.Records * int64_t(FileRecord::Size));
}

// Note 13: whether the commit would leave every record and block where it
// is: the sort's order is the listing's, and every packed block is the live
// block of its number, linked as it is, with no record staged late and no
// block outside the chains (a dead one, one kept for an upload, a partial
// one another program is writing).
bool NothingMoves(AreaFiles& live, const AreaCommit& c) {
  if (c.Moves) return false;
  for (size_t k = 0; k < c.Order.size(); ++k) {
    if (c.Order[k] != k) return false;
  }
  if (!c.Pack) return true;
  return RecordCount(live.ListingFile) == StagedCount(c) &&
         FileLengthBytes(live.ExtDescFile) == c.PackedBlocks * int64_t(ExtDescRecord::Size);
}

// Note 13: each staged record's changed fields written over its own live
// record, as an unstaged pass writes them; the blocks' changes are already
// in place. The temporaries, if made, go.
CommitResult CommitInPlace(AreaFiles& live, AreaCommit& c) {
  int64_t n = StagedCount(c);
  std::vector<FileRecord> chunk(static_cast<size_t>(ChunkRecords));
  for (int64_t first = 0; first < n; first += ChunkRecords) {
    int64_t m = std::min(ChunkRecords, n - first);
    if (first < c.Written) {
      ReadExactly(c.Staged, 1 + first, m, chunk.data());
    } else {
      const uint8_t* held = c.Pending.data() + size_t(first - c.Written) * FileRecord::Size;
      std::copy(held, held + size_t(m) * FileRecord::Size, chunk.front().Bytes.data());
    }
    for (int64_t k = 0; k < m; ++k) {
      FieldSet changed = c.Changed[size_t(first + k)];
      if (changed != 0) WriteFields(live.ListingFile, first + k, changed, chunk[size_t(k)]);
    }
  }
  CloseLiveFiles(live, c);
  if (c.FilesMade) CloseAndDeleteTemporaries(live, c);
  c = AreaCommit{};
  CommitResult result;
  result.Committed = true;
  return result;
}

}  // namespace

int64_t StagedListingBytes(int64_t records) {
  return (records + 1 + RecordsFor(records, SourceBytes) + records) * int64_t(FileRecord::Size);
}

void BeginStaging(AreaFiles& live, AreaCommit& c, CommitPack pack) {
  if (c.Active) return;
  bool withPack = pack == CommitPack::WithPack;
  int64_t blocksAtStart = c.BlocksAtStart;
  bool recent = c.ExtDescRecent;
  c = AreaCommit{};
  c.BlocksAtStart = blocksAtStart;
  c.ExtDescRecent = recent;
  c.Active = true;
  c.Pack = withPack;
  c.Live = &live;
  // Note 13: the temporaries are made only once something is to move; a
  // file already under either name is refused now, before the pass writes
  // anything, as its creation would refuse it later.
  RefuseTakenName(AreaFileName(live, ".$B"));
  if (withPack) RefuseTakenName(AreaFileName(live, ".$BE"));
}

void NoteExtDescAtStart(AreaCommit& c, int64_t blocks, int64_t secondsSinceChange) {
  c.BlocksAtStart = blocks;
  c.ExtDescRecent = secondsSinceChange < QuietSeconds;
}

bool Staging(const AreaCommit& c) { return c.Active; }

void HoldStagedRecords(AreaCommit& c) { c.Hold = true; }

void StageRecord(AreaCommit& c, const FileRecord& asRead, const FileRecord& treated) {
  c.Changed.push_back(ChangedFields(asRead, treated));
  c.Pending.insert(c.Pending.end(), treated.Bytes.begin(), treated.Bytes.end());
  if (!c.Hold && c.Pending.size() >= ChunkRecords * FileRecord::Size) FlushPending(c);
}

int64_t StagedCount(const AreaCommit& c) { return int64_t(c.Changed.size()); }

namespace {

// The live block `from` is not the next pack block linked as the pack
// links it: packing it moves something.
bool OutOfPlace(const AreaCommit& c, const ExtDescRecord& block, int32_t from, bool last) {
  int32_t number = NextPackBlock(c);
  return from != number || block.NextBlock() != (last ? -1 : number + 1);
}

}  // namespace

bool PackBlockCopiesLive(const AreaCommit& c, const ExtDescRecord& block, int32_t from, bool last) {
  return PackCopiesLive(c) && (c.Moves || OutOfPlace(c, block, from, last));
}

bool PackCopiesLive(const AreaCommit& c) { return !c.FilesMade; }

int32_t PackBlock(AreaCommit& c, ExtDescRecord& block, int32_t from, bool last) {
  int32_t number = NextPackBlock(c);
  if (OutOfPlace(c, block, from, last)) c.Moves = true;
  block.SetNextBlock(last ? -1 : number + 1);
  if (c.Moves) MakeTemporaries(c);
  if (c.FilesMade) {
    WriteRecordsAt(c.PackFile, number, 1, block.Bytes.data());
    c.PackSum = ChainSum(c.PackSum, block.Bytes.data(), ExtDescRecord::Size);
  }
  MarkBlock(c.Reached, from);
  ++c.PackedBlocks;
  return number;
}

void NoteBrokenStart(AreaCommit& c) { c.BrokenStarts.push_back(StagedCount(c)); }

void NoteBrokenLink(AreaCommit& c, int32_t block) { c.BrokenLinks.push_back(block); }

int32_t NextPackBlock(const AreaCommit& c) { return static_cast<int32_t>(c.PackedBlocks); }

void SetStagedOrder(AreaCommit& c, std::vector<uint16_t> order) { c.Order = std::move(order); }

CommitResult CommitArea(AreaFiles& live, AreaCommit& c) {
  CommitResult result;
  if (!c.Active) {
    CloseRecordFile(live.ListingFile);
    return result;
  }
  if (NothingMoves(live, c)) return CommitInPlace(live, c);
  SealResult sealed = SealCommit(live, c);
  if (sealed != SealResult::Sealed) {
    result.NoSpace = sealed == SealResult::NoRoom;
    result.PackPutOff = sealed == SealResult::UploadUnderWay;
    return result;
  }
  const CommitHeader h = c.Header;  // the commit is gone once finished
  if (!LockListedRecords(live, h)) {
    // Marked and whole, it is finished by the next run (note 10); nothing
    // live has been written yet.
    CloseRecordFile(c.Staged);
    if (c.Pack) CloseRecordFile(c.PackFile);
    CloseLiveFiles(live, c);
    c = AreaCommit{};
    result.LeftForLaterRun = true;
    return result;
  }
  result.Committed = true;
  if (h.Pack) {
    result.BlocksDropped = c.Dropped;
    result.BlocksKept = h.KeptBlocks;
    result.KeptWhy = !h.Move            ? KeptBlocksReason::PackGrew
                     : h.KeptBlocks > 0 ? KeptBlocksReason::UploadMayBeUnderWay
                                        : KeptBlocksReason::None;
  }
  if (!FinishCommit(live, c) && h.Pack && h.Move && result.KeptWhy == KeptBlocksReason::None) {
    result.KeptWhy = KeptBlocksReason::NotCut;
  }
  return result;
}

SealResult SealCommit(AreaFiles& live, AreaCommit& c) {
  MakeTemporaries(c);
  if (c.Pack) StageLateUploads(live, c);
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
  h.TableRecords = WriteSourceTable(c, TableAt(h), order);
  if (h.Sorted) h.ImageRecords = WritePart(c, ImageAt(h), LiveImage(live, h.Records));
  // Note 5: the room first; nothing after the mark may need any.
  if (TryReserveSpace(live.ListingFile, h.Records * int64_t(FileRecord::Size)) != 0) {
    return Abandon(live, c, SealResult::NoRoom);
  }
  if (c.Pack) {
    std::vector<int32_t> place;
    SealResult staged = StageChains(live, c, h, place);
    if (staged != SealResult::Sealed) return Abandon(live, c, staged);
    h.MapRecords = WritePart(c, MapAt(h), MapBytesOf(place));
    // Note 4: the staged copy and the .FBE's length the mark names are on
    // disk (the blocks the pass appended, a re-imported description's, are
    // flushed with them).
    FlushRecordFile(live.ExtDescFile);
  }
  h.ListingSum = c.ListingSum;
  h.PackSum = c.PackSum;
  h.Listing = MarkOf(live.ListingFile);
  if (c.Pack) h.ExtDesc = MarkOf(live.ExtDescFile);
  // Note 3: everything the mark covers is on disk before the mark.
  if (c.Pack) FlushRecordFile(c.PackFile);
  FlushRecordFile(c.Staged);
  FlushDirectoryOf(c.Staged);
  WritePhase(c.Staged, h, Complete);
  return SealResult::Sealed;
}

bool FinishCommit(AreaFiles& live, AreaCommit& c) {
  bool cut = CopyBack(live, c.Header, c.Staged, c.PackFile);
  UnlockListedRecords(live, c.Header);
  CloseLiveFiles(live, c);
  CloseAndDeleteTemporaries(live, c);
  c = AreaCommit{};
  return cut;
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
// for everything the copy-back still writes.
bool Bound(AreaFiles& live, const CommitHeader& h) {
  LiveFileMark listing = MarkOf(live.ListingFile);
  if (!SameFile(listing, h.Listing)) return false;
  if (h.Phase != Copied && listing.Bytes < h.Records * int64_t(FileRecord::Size)) return false;
  if (!h.Pack) return true;
  LiveFileMark ext = MarkOf(live.ExtDescFile);
  if (!SameFile(ext, h.ExtDesc)) return false;
  return h.Phase == Copied || ext.Bytes >= ExtDescBlocksNeeded(h) * int64_t(ExtDescRecord::Size);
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
  f.Phase = h.Phase == Copied ? Copied : Complete;
  f.PackExpected = h.Pack;
  f.Bound = Bound(live, h);
  f.StagedWhole = true;
  uint64_t sum = SumOfFile(t.Staged, 1, MapAt(h) + h.MapRecords - 1, FileRecord::Size, f.StagedWhole);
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

std::string CommitLeftText() {
  return "another program held a lock on records of the listing: the sort or pack is marked and left "
         "for the next run to finish";
}

bool RecoverAreaTemporaries(AreaFiles& live, TemporaryNames needed) {
  CountedString stagedFile = AreaFileName(live, ".$B");
  CountedString packFile = AreaFileName(live, ".$BE");
  FoundTemporaries t;
  t.Facts.NeedStagedName = needed != TemporaryNames::None;
  t.Facts.NeedPackName = needed == TemporaryNames::ListingAndPack;
  LookAtStaged(live, t, stagedFile);
  LookAtPack(t, packFile);
  RecoveryPlan plan = ChooseRecovery(t.Facts);
  if (plan.Refuse != Refusal::None) {
    CloseQuietly(t.Pack);
    CloseQuietly(t.Staged);
    RuntimeError(DosAccessDenied, plan.Refuse == Refusal::Staged ? stagedFile : packFile);
  }
  if (plan.CopyBack) {
    if (!LockListedRecords(live, t.Header)) {
      CloseQuietly(t.Pack);
      CloseQuietly(t.Staged);
      return false;
    }
    CopyBack(live, t.Header, t.Staged, t.Pack);
    UnlockListedRecords(live, t.Header);
  }
  CloseQuietly(t.Pack);
  if (plan.DeletePack) {
    DeleteTemporary(packFile);
    if (IsOpen(t.Staged)) FlushDirectoryOf(t.Staged);
  }
  CloseQuietly(t.Staged);
  if (plan.DeleteStaged) DeleteTemporary(stagedFile);
  return true;
}
