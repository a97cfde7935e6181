#include <string_view>

#include "host/names/wildcard.h"

namespace {

char UpperChar(char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; }

// One part (name or extension) against its pattern: '?' takes one character
// or nothing at the end of the part, '*' takes the rest of the part.
bool PartMatches(std::string_view pattern, std::string_view part) {
  size_t pos = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (pos < part.size()) ++pos;
      continue;
    }
    if (pos >= part.size() || UpperChar(part[pos]) != UpperChar(p)) return false;
    ++pos;
  }
  return pos == part.size();
}

std::string_view NamePartOf(std::string_view name) { return name.substr(0, name.find('.')); }

std::string_view ExtensionPartOf(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return PartMatches(NamePartOf(pattern), NamePartOf(name)) &&
         PartMatches(ExtensionPartOf(pattern), ExtensionPartOf(name));
}
