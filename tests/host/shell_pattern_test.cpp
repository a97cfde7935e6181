// The ignore file's shell patterns, matched as names on the BBS are: in
// either letter case.
#include <gtest/gtest.h>

#include "host/process/shell_pattern.h"

namespace {

struct PatternCase {
  const char* Pattern;
  const char* Name;
  bool Matches;
};

TEST(ShellPattern, MatchesAsTheShellDoesInEitherCase) {
  // The bracket rows hold the odd rules: a "]" right after "[" belongs to the set, "[^" negates
  // just as "[!" does, and a "[" that is never closed stands for itself. A backslash takes the
  // meaning from the "*" after it, so "\*.ZIP" matches a name that really starts with a star.
  const PatternCase cases[] = {
      {"*.TMP", "notes.tmp", true},
      {"*.TMP", "notes.tmp.zip", false},
      {"*", "", true},
      {"?", "", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"FILE?.ZIP", "file1.zip", true},
      {"FILE?.ZIP", "file.zip", false},
      {"[a-c]*", "Bravo", true},
      {"[a-c]*", "delta", false},
      {"[!a-c]*", "delta", true},
      {"[^a-c]*", "alpha", false},
      {"[]]x", "]x", true},
      {"[x", "[x", true},
      {"\\*.ZIP", "*.zip", true},
      {"\\*.ZIP", "a.zip", false},
      {"*~", "backup.doc~", true},
      {"**.bak", "x.bak", true},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(ShellPatternMatch(c.Pattern, c.Name), c.Matches) << c.Pattern << " on " << c.Name;
  }
}

}  // namespace
