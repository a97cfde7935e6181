// What DOS makes of a host file's mode, for the host layer's own files: the
// read-only attribute is a file with no write permission bit at all (so it
// holds for root too), and DOS opens neither a directory nor a read-only
// file for writing.
#pragma once

#include <sys/stat.h>

#include "host/io/dos_error.h"

inline bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// 5 for what DOS would not open for writing, else 0.
inline int RefusalOf(const struct stat& st) { return S_ISDIR(st.st_mode) || IsReadOnly(st) ? DosAccessDenied : DosOk; }
