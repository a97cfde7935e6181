#include "host/process/shell_pattern.h"

#include <fnmatch.h>

#include <string>

// The C library's matcher; a name is a plain string to it, so "/" and a
// leading "." are ordinary characters.
bool ShellPatternMatch(std::string_view pattern, std::string_view name) {
  return fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), FNM_CASEFOLD) == 0;
}
