// The commit of an area whose pass renumbers the extended descriptions
// (/E) or reorders the listing (/S): the new listing and blocks are staged
// in <name>.$B and <name>.$BE, marked whole, and only then copied over the
// live <name>.FB and <name>.FBE, which keep their inodes (the BBS holds
// them open). The rules it keeps are the numbered notes at the head of
// area_commit.cpp.
//
// A caller (the area's pass) passes:
// - to RecoverAreaTemporaries, before anything else is done to the area,
//   which temporaries' names the run is about to need;
// - to BeginStaging, whether the pack file belongs to the commit;
// - each record of the new listing in pass order, as read and as treated,
//   to StageRecord; each packed block with the live block it was read
//   from, to PackBlock; the sort order, to SetStagedOrder;
// - and then CommitArea, once, with the area's files.
// The area's live files are its AreaFiles' ListingFile and ExtDescFile, open.
// The commit's state (commit/commit_state.h) is plain data the caller holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/area_files.h"
#include "bbsdata/listing_records.h"
#include "commit/commit_state.h"

// A BBS that has not written an area's .FBE for this long has no upload
// on its way there (note 7 at the head of commit/area_commit.cpp).
constexpr int64_t QuietSeconds = 10 * 60;

// How a seal ended: marked, or abandoned with nothing of the area changed.
enum class SealResult { Sealed, NoRoom, UploadUnderWay };

// The bytes a staged listing of this many records takes on disk.
int64_t StagedListingBytes(int64_t records);

// Which temporaries' names a run is about to need for an area: none, the
// staged listing's <name>.$B, or that and the pack's <name>.$BE.
enum class TemporaryNames : uint8_t { None, Listing, ListingAndPack };

// Before anything else is done to an area (its files open): a marked
// commit an earlier run left is finished, an incomplete one dropped. A
// file under a temporary's name that is not this program's is refused with
// error 5 naming it when the run needs the name (needed), else left alone;
// a marked commit that does not match the area, is short or fails its
// checksum is always refused. False when a marked commit is left for a
// later run because another program holds a lock on records of the
// listing: the area is not to be worked on in this run (CommitLeftText
// tells why).
bool RecoverAreaTemporaries(AreaFiles& live, TemporaryNames needed);
std::string CommitLeftText();

// Whether the pack file belongs to the commit: only a packed area's does.
enum class CommitPack : uint8_t { ListingOnly, WithPack };

// Creates <name>.$B (and <name>.$BE with the pack) new; a file in the way
// ends the run with error 5 naming it. A second call adds nothing.
void BeginStaging(AreaFiles& live, AreaCommit& commit, CommitPack pack);
bool Staging(const AreaCommit& commit);
// What the pack needs to know of the .FBE as the area began, before the
// pass wrote anything: its blocks and how long ago it last changed.
void NoteExtDescAtStart(AreaCommit& commit, int64_t blocks, int64_t secondsSinceChange);
// Keeps the staged records in memory until the sort order is known.
void HoldStagedRecords(AreaCommit& commit);
// The next record of the new listing, in pass order: as the pass read it
// from the live listing and as the pass left it.
void StageRecord(AreaCommit& commit, const FileRecord& asRead, const FileRecord& treated);
// How many records are staged so far (the live position of the next one).
int64_t StagedCount(const AreaCommit& commit);
// Appends a block to the pack, pointing at the block packed after it or,
// when last, at nothing; from is the live block it was read from. Returns
// its number in the pack.
int32_t PackBlock(AreaCommit& commit, ExtDescRecord& block, int32_t from, bool last);
// True when packing this block makes the temporaries: the blocks packed
// before it are then copied from the live .FBE (note 13), so any of them
// the pass has treated must be written there first.
bool PackBlockCopiesLive(const AreaCommit& commit, const ExtDescRecord& block, int32_t from, bool last);
// True while the temporaries are not made: whatever makes them (a block
// that moves, records staged, the seal) copies the blocks packed so far
// from the live .FBE.
bool PackCopiesLive(const AreaCommit& commit);
// A start pointer of the record being staged, or the link of live block
// `block`, that leads past the end of the .FBE (note 7).
void NoteBrokenStart(AreaCommit& commit);
void NoteBrokenLink(AreaCommit& commit, int32_t block);
// The number the next packed block gets.
int32_t NextPackBlock(const AreaCommit& commit);
// The new order of the first staged records, by their pass numbers; the
// records after them keep their pass order.
void SetStagedOrder(AreaCommit& commit, std::vector<uint16_t> order);

// Stages the records another program appended since the pass's last count
// (commit/late_uploads.h), reserves the room the copy-back needs, marks the
// commit, copies it back and deletes the temporaries; closes the listing
// (and the .FBE when packing). Without room, nothing of the area changes,
// the temporaries go and the result says there was no space. Without a
// staged listing it only closes the listing. The result says what was done.
CommitResult CommitArea(AreaFiles& live, AreaCommit& commit);

// The two halves of CommitArea, apart so that a test can stand between them
// where a crash or another program's write would: from the last staged
// record to the flushed mark (or why it was abandoned, as above), and
// the copy-back of a sealed commit with the deletes (true when the .FBE
// was cut after the pack).
SealResult SealCommit(AreaFiles& live, AreaCommit& commit);
bool FinishCommit(AreaFiles& live, AreaCommit& commit);
