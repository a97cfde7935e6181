// A write lease on an open record file: granted only while no other open
// of the file exists, in this process or any other, and while held any
// other program's open of the file waits until it is released. Nothing
// can therefore write the file between two calls made under the lease.
// It is what makes a look at a file and a change that depends on it one
// step for the BBS, when the BBS opens its files for each write.
#pragma once

#include "host/files/record_file.h"

// Takes the lease: true when it was granted. While another program has the
// file open it is asked again for a few milliseconds (a BBS that opens the
// file for each write closes it within them). Refused (the file still
// open elsewhere, a file system without leases, a file of another owner
// without the right to lease it) it is false and nothing has changed.
bool TakeWriteLease(RecordFile& file);
// Gives back a lease TakeWriteLease granted; an open that waits for it
// goes ahead.
void ReleaseWriteLease(RecordFile& file);
