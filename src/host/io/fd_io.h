// The host layer's descriptor work: whole reads and writes at an offset
// (the system may move fewer bytes than asked or be interrupted, and the
// loops go on), and the flush of a directory's entries.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Reads size bytes at the offset, fewer only where the file ends; returns 0
// or the errno of the failure, with done telling how many bytes came in.
int ReadAllAt(int fd, char* bytes, size_t size, off_t offset, size_t& done);

// Reads up to size bytes at the descriptor's position, again when
// interrupted; returns 0 or the errno of the failure, with got telling how
// many came in (0 only at the end of the file).
int ReadSome(int fd, char* bytes, size_t size, size_t& got);

// Writes all bytes at the offset; returns 0 or the errno of the failure
// (ENOSPC when nothing more goes out), with done telling how many bytes
// went out.
int WriteAllAt(int fd, const char* bytes, size_t size, off_t offset, size_t& done);

// The directory part of a host path, ending in "/" ("." for a bare name).
std::string HostDirectoryOf(const std::string& path);

// Opens the directory and flushes it: 0, or the errno of the step that
// failed, with opened telling whether it was the flush.
int FsyncDirectory(const std::string& directory, bool& opened);
