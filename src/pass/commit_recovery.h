// The choices the commit makes from what it finds on disk, as pure
// functions: what the start of an area does with the temporaries an
// earlier run left (note 10 at the head of pass/area_commit.cpp).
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
  uint8_t Phase = 0;          // when Marked: Complete or Copied
  bool Bound = false;         // when Marked: the live pair is the one it was staged from, long enough
  bool StagedWhole = false;   // when Marked: every staged record and the table there, the checksum right
  bool PackExpected = false;  // the header says <name>.$BE belongs to it
  bool PackPresent = false;   // something is under the name <name>.$BE
  bool PackWhole = false;     // every pack block there, the checksum right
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
