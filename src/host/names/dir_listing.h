// Every entry of a host directory as it is on disk, for the tools that
// must say why they pass a name over (a directory, a link, a hidden file),
// which the directory search of the DOS rules never shows.
#pragma once

#include <string>
#include <vector>

enum class HostEntryKind {
  Regular,  // a regular file (not a link)
  Directory,
  Link,   // a symbolic link, whatever it points to
  Other,  // devices, sockets, pipes
};

struct HostEntry {
  std::string Name;
  HostEntryKind Kind = HostEntryKind::Other;
};

// The entries of a host directory ("" is the current one, else ending in
// '/'), without "." and "..", in byte order of their names. Returns 0 or
// the DOS error that kept it from being read to its end (a directory that
// disappears meanwhile gives 3); entries is then empty.
int ListHostDirectory(const std::string& directory, std::vector<HostEntry>& entries);
