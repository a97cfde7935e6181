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
