/*
 * Reads the environment at each call and does not check that the directory exists.
 */
#include "host/io/temporary_base.h"

#include <cstdlib>

namespace {

constexpr const char* DefaultTemporaryDirectory = "/tmp";

}  // namespace

std::string TemporaryBaseDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir == nullptr || *dir == '\0' ? DefaultTemporaryDirectory : dir;
}
