// Shell patterns for the ignore file of zelk-files unlisted: "*" any run
// of characters, "?" one character, "[...]" one of a set ("[!...]" or
// "[^...]" none of it, "a-z" ranges), "\" takes the next character as it
// is. Names on the BBS are the same in any letter case, so the letters
// match in either case.
#pragma once

#include <string_view>

bool ShellPatternMatch(std::string_view pattern, std::string_view name);
