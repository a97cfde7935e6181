// Byte-range locks on an open record file, as the BBS's host takes them
// for a DOS program that locks a record (an emulator maps the DOS lock
// call onto them): a range another program holds a lock on is not written
// until it lets go, and a lock this program holds makes such a program's
// lock call wait or fail.
#pragma once

#include <cstdint>

#include "host/files/record_file.h"

// Takes a write lock on the bytes from offset on, count bytes (0: to the end
// of the file however long it grows). Asked again for up to waitMs
// milliseconds while another program holds a lock there; false when it
// was not granted (held elsewhere, or a file system without locks).
bool TryLockRange(RecordFile& file, int64_t offset, int64_t count, int waitMs);
void UnlockRange(RecordFile& file, int64_t offset, int64_t count);
