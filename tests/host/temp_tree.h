// A scratch directory for the host tests, removed again afterwards, with
// helpers to lay out files as another program would.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/names/dir_cache.h"
#include "testlib/temp_dir.h"

struct TempTree {
  testlib::TempDir Scratch{"zelk-host"};
  std::string Root = Scratch.Root + "/";

  TempTree() { ForgetDirectoryCache(); }
  ~TempTree() { ForgetDirectoryCache(); }

  std::string Path(const std::string& relative) const { return Root + relative; }

  void File(const std::string& relative, const std::string& content = "") const {
    int fd = open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (!content.empty() && write(fd, content.data(), content.size()) < 0) {
      }
      close(fd);
    }
  }
  void Dir(const std::string& relative) const { mkdir(Path(relative).c_str(), 0755); }

  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat(Path(relative).c_str(), &st) == 0;
  }

  std::string Content(const std::string& relative) const {
    std::string text;
    int fd = open(Path(relative).c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, size_t(n));
    close(fd);
    return text;
  }

  // The names in a directory of the tree, sorted.
  std::vector<std::string> Names(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The tree's root as a DOS path from the host root: \tmp\zelk-host-...\.
  std::string DosRoot() const {
    std::string dos = Root;
    for (char& ch : dos) {
      if (ch == '/') ch = '\\';
    }
    return dos;
  }
};

// Sets an environment variable for the life of a test.
struct ScopedEnv {
  std::string Name;
  ScopedEnv(const std::string& name, const std::string& value) : Name(name) { setenv(name.c_str(), value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(Name.c_str()); }
};
