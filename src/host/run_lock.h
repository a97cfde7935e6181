// One run at a time per BBS: an exclusive lock on a file the BBS has anyway,
// held until the process ends. The system drops it when the process ends in
// any way (a kill included), and no file is created for it.
#pragma once

#include "util/counted_string.h"

// What LockForRun answers when another process holds the lock.
constexpr int LockHeldElsewhere = -1;

// Takes the lock on an existing file without waiting. Returns 0 when taken,
// LockHeldElsewhere when another process holds it, else a DOS error number.
int LockForRun(const CountedString& dosName);

// Runs of one program file share the extraction directory beside it, also
// when they work on different BBSes. Each archive's extraction holds this
// lock on the program file from making the directory to removing it, so
// that no run reads or empties what another run's archiver extracted.
// Waits for a lock another run holds. Returns 0, or a DOS error number.
int LockExtraction();

// Gives the extraction lock back.
void UnlockExtraction();
