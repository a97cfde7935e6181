// The built-in reader of description files: takes a member straight out of
// an archive into memory through libarchive, with no shell, no child
// program and no file on disk, for archive types whose configured archiver
// is not on the host. Archives come from uploaders: only a regular member
// at the top of the archive counts (no link, directory, device, nor a name
// that climbs out with ".." or starts at "/"), a member is never read
// beyond the byte limit, and the reading stops at the time limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True for the extensions (without the dot, any letter case) of the archive
// types the reader knows: ZIP, 7Z, LZH, LHA, RAR, CAB, TAR. Others (ARJ,
// ARC, ZOO) it cannot read. The type itself is told from the contents.
// False for every type on a host without libarchive, which the reader
// opens at its first use.
bool BuiltInReaderReads(std::string_view extension);

// The extensions BuiltInReaderReads is true for, upper case, for the help
// and the tools.
const std::vector<std::string>& BuiltInReaderTypes();

struct ArchiveMemberText {
  int Member = -1;    // the index in the wanted names of the member read, -1 for none
  std::string Bytes;  // its first bytes, at most the byte limit
  bool Cut = false;   // it holds more than the byte limit
};

// Reads the first of the wanted member names that the archive at hostPath
// holds (the earlier a name stands in the list, the more it is wanted;
// found as DOS finds names: the exact spelling, else another letter case).
// Nothing is read from an archive that is no regular file (opened without
// waiting on a device or pipe), that the reader cannot make out, or after
// millisLimit milliseconds (0: no limit); what was found until then counts.
// Returns what was read; Member -1 when none of the names was there.
ArchiveMemberText ReadArchiveMember(const std::string& hostPath, const std::vector<std::string>& wanted,
                                    size_t byteLimit, int64_t millisLimit);
