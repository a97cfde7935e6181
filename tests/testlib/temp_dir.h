// A fresh directory under /tmp for one test, removed with everything in it
// when the test is done, read-only files and directories included.
#pragma once

#include <string>

namespace testlib {

struct TempDir {
  std::string Root;  // the directory's host path, without a final '/'

  // The directory is named /tmp/<prefix>-XXXXXX; a failure throws.
  explicit TempDir(const std::string& prefix = "zelk-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Root + "/" + relative (relative uses '/').
  std::string Path(const std::string& relative) const { return Root + "/" + relative; }
};

}  // namespace testlib
