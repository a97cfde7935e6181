#include "files/shell_pattern.h"

#include <cstddef>
#include <cstdint>

#include "util/text.h"

namespace {

uint8_t Folded(char ch) { return UpperCaseChar(static_cast<uint8_t>(ch)); }

// A bracket set at pattern[p] (just after "["): whether ch is in it, and
// where the pattern goes on. False when the set never closes: the "[" is
// then an ordinary character.
bool MatchSet(std::string_view pattern, size_t p, char ch, bool& inSet, size_t& after) {
  bool negated = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
  if (negated) ++p;
  bool found = false;
  bool first = true;
  while (p < pattern.size() && (pattern[p] != ']' || first)) {
    first = false;
    char low = pattern[p];
    if (low == '\\' && p + 1 < pattern.size()) low = pattern[++p];
    char high = low;
    if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
      high = pattern[p + 2];
      p += 2;
    }
    if (Folded(ch) >= Folded(low) && Folded(ch) <= Folded(high)) found = true;
    ++p;
  }
  if (p >= pattern.size()) return false;
  inSet = found != negated;
  after = p + 1;
  return true;
}

}  // namespace

// Backtracking over the last "*" only: linear in practice, never
// exponential.
bool ShellPatternMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    bool matched = false;
    size_t next = p + 1;
    if (p < pattern.size()) {
      char pc = pattern[p];
      bool inSet = false;
      if (pc == '?') {
        matched = true;
      } else if (pc == '[' && MatchSet(pattern, p + 1, name[n], inSet, next)) {
        matched = inSet;
      } else {
        if (pc == '\\' && p + 1 < pattern.size()) pc = pattern[++p], next = p + 1;
        matched = Folded(pc) == Folded(name[n]);
      }
    }
    if (matched) {
      p = next;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
