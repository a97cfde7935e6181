/*
 * Makes a uniquely named directory on construction; the destructor opens up permissions before
 * deleting the tree, and drops errors, since it must not throw.
 */
#include "testlib/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace testlib {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory like " + pattern);
  Root = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files and directories made by a test must not block the clean-up.
  fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(Root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Changing permissions would follow a link to its target, perhaps outside Root. A directory is
    // opened here before the iterator descends into it.
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(Root, ec);
}

}  // namespace testlib
