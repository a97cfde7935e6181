// Turns DOS paths into host paths. This is the only place that builds
// host paths: drives come from ZELK_DRIVE_X, both separators are accepted,
// components are matched ASCII case-insensitively and the blanks that fill
// out stored 8.3 names are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/names/dir_cache.h"
#include "util/counted_string.h"

// A resolved path. Error is 0 or the DOS error number (15 for a drive
// without its variable, 3 when a directory component is missing).
struct HostPathResult {
  int Error = 0;
  std::string Path;     // the host path; its last component as found on
                        // disk, or as spelled (filler blanks dropped) when
                        // nothing matches
  bool Exists = false;  // the last component was found on disk
};

// Resolves a DOS path to a host path for opening or creating a file. An
// opener that resolves again when the open finds the name gone may take
// NoticeAge::Recent (host/names/dir_cache.h).
HostPathResult ResolveDosPath(const CountedString& dosPath, NoticeAge age = NoticeAge::Now);

// Resolves the directory of a DOS path (everything before its last
// component) and returns the host directory and the last component, with
// filler blanks dropped. Used by directory searches.
struct HostDirectoryResult {
  int Error = 0;
  std::string Directory;  // host directory, ending in '/' or empty for "."
  std::string LastComponent;
};
HostDirectoryResult ResolveDosDirectory(const CountedString& dosPath);

// Drops the blanks that fill out the name part (before the first dot) and
// the extension part of one path component: "FILE    .ZIP" -> "FILE.ZIP";
// a name whose extension is empty loses its dot: "B       ." -> "B".
std::string DropFillerBlanks(std::string_view component);

// Picks the entry for a component among a directory's names: the exact
// match, else the first ASCII case-insensitive match in byte order, else
// -1. Pure, so that the matching is tested without a disk.
int MatchComponent(const std::vector<std::string>& sortedNames, std::string_view component);

// The host directory of a drive letter (either case) from ZELK_DRIVE_X, or
// empty when the drive does not exist.
std::string DriveDirectory(char letter);

// A host path written as a DOS path for messages: every '/' becomes '\'.
CountedString DosSpelling(std::string_view hostPath);
