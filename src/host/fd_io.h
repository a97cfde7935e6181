// Whole reads and writes at an offset of an open descriptor: the system may
// move fewer bytes than asked or be interrupted, and the loops go on.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Reads size bytes at the offset, fewer only where the file ends; returns 0
// or the errno of the failure, with done telling how many bytes came in.
int ReadAllAt(int fd, char* bytes, size_t size, off_t offset, size_t& done);

// Writes all bytes at the offset; returns 0 or the errno of the failure
// (ENOSPC when nothing more goes out), with done telling how many bytes
// went out.
int WriteAllAt(int fd, const char* bytes, size_t size, off_t offset, size_t& done);
