// The DOS 8.3 wildcard rules on one name.
#pragma once

#include <string_view>

// The DOS 8.3 wildcard rules on one name, ASCII case-insensitively: name
// part and extension part split at the first dot, '?' matches one character
// or the end of its part, '*' the rest of its part. Pure.
bool WildcardMatch(std::string_view pattern, std::string_view name);
