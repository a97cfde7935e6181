// Would a file open for reading and writing? For the listing viewer, which
// reports what a maintenance run would pass over but itself opens every
// file for reading only.
#pragma once

#include "util/counted_string.h"

// 0 when an open for reading and writing would succeed, else the DOS error
// it would fail with (2 missing, 5 a directory, a read-only file or no
// permission, 15 a drive without its variable), found without opening the
// file for writing.
int OpensForWriting(const CountedString& dosName);
