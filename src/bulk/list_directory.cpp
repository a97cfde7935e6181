#include "bulk/list_directory.h"

#include <vector>

#include "host/names/dir_listing.h"
#include "util/text.h"

ListDirectory ReadListDirectory(const std::string& listPath) {
  ListDirectory directory;
  size_t slash = listPath.rfind('/');
  directory.Path = slash == std::string::npos ? "" : listPath.substr(0, slash + 1);
  std::vector<HostEntry> entries;
  directory.Error = ListHostDirectory(directory.Path, entries);
  for (const HostEntry& entry : entries) {
    // Of two names that differ in case only, the first in byte order.
    if (entry.Kind == HostEntryKind::Regular) directory.Files.emplace(UpperAscii(entry.Name), entry.Name);
  }
  return directory;
}

std::string ListedFilePath(const ListDirectory& directory, const std::string& word) {
  // "README." is how a list writes the file README.
  std::string name = !word.empty() && word.back() == '.' ? word.substr(0, word.size() - 1) : word;
  auto found = directory.Files.find(UpperAscii(name));
  return found == directory.Files.end() ? "" : directory.Path + found->second;
}
