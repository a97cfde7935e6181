// The choices the commit makes from what it finds on disk, as pure
// functions: what the start of an area does with the temporaries an
// earlier run left (note 10 at the head of commit/area_commit.cpp), and
// what a record read back after the copy-back's write tells (note 8).
#pragma once

#include <cstdint>

#include "bbsdata/listing_records.h"

// What <name>.$B holds.
enum class StagedFound {
  Absent,    // no file under the name
  Empty,     // created, killed before its header: nothing was staged yet
  Foreign,   // not a header of this program for this area (a link, another file)
  Building,  // this program's, not marked: incomplete
  Marked,    // this program's, marked complete or copied
};

struct RecoveryFacts {
  StagedFound Staged = StagedFound::Absent;
  uint8_t Phase = 0;            // when Marked: Complete or Copied
  bool Bound = false;           // when Marked: the live pair is the one it was staged from, long enough
  bool StagedWhole = false;     // when Marked: every staged record and the table there, the checksum right
  bool PackExpected = false;    // the header says <name>.$BE belongs to it
  bool PackPresent = false;     // something is under the name <name>.$BE
  bool PackWhole = false;       // every pack block there, the checksum right
  bool NeedStagedName = false;  // this run may create <name>.$B
  bool NeedPackName = false;    // this run may create <name>.$BE
};

enum class Refusal { None, Staged, Pack };

struct RecoveryPlan {
  Refusal Refuse = Refusal::None;  // end the run with error 5 naming that file
  bool CopyBack = false;           // finish the copy-back of the commit
  bool DeleteStaged = false;
  bool DeletePack = false;
  bool operator==(const RecoveryPlan&) const = default;
};

RecoveryPlan ChooseRecovery(const RecoveryFacts& f);

// `found` is what the listing holds at a place right after the copy-back
// wrote `ours` there; `before` is what that place held before the write.
// When found is the old record of the place with the BBS's change in it
// (fewer fields differ from before than from ours: the BBS read the record
// before the write and wrote it back after), the fields the BBS changed go
// to `home`, the record's new place, and true is returned: the caller
// writes ours again. Otherwise (ours as written, or the BBS's change made
// over ours) nothing changes.
bool RepairStaleWrite(const FileRecord& before, const FileRecord& ours, FileRecord& home, const FileRecord& found);
