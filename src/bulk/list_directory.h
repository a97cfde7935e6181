// The files beside a list: what tells a name without an extension from a
// heading, and the files whose times the list's dates set.
#pragma once

#include <map>
#include <string>

struct ListDirectory {
  std::string Path;                          // the host directory, ending in '/' ("" for the current one)
  std::map<std::string, std::string> Files;  // the regular files: upper-case name -> host name
  int Error = 0;                             // 0, or the DOS error that kept the directory from being read
};

// The directory of the list at the host path, read once.
ListDirectory ReadListDirectory(const std::string& listPath);
// The host path of the file a list word names ("GAME.EXE", "README."),
// matched in any letter case; empty when the directory holds none.
std::string ListedFilePath(const ListDirectory& directory, const std::string& word);
