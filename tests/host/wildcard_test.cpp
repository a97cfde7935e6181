#include <gtest/gtest.h>

#include <string>

#include "host/names/wildcard.h"

namespace {

struct WildcardCase {
  const char* Pattern;
  const char* Name;
  bool Matches;
};

TEST(WildcardMatch, FollowsTheEightThreeRules) {
  const WildcardCase cases[] = {
      // '?' takes one character or the end of its part
      {"FILES.BB?", "FILES.BBS", true},
      {"FILES.BB?", "files.bb1", true},
      {"FILES.BB?", "FILES.BB", true},
      {"FILES.BB?", "FILES.B", false},
      {"FILES.BB?", "FILES.BBSX", false},
      {"FILES.BB?", "FILES", false},
      {"A?C", "AC", false},
      {"A??", "A", true},
      {"??", "ABC", false},
      // '*' takes the rest of its part only
      {"*.*", "FILE.ZIP", true},
      {"*.*", "README", true},
      {"*.*", "doc.tar.gz", true},
      {"*", "README", true},
      {"*", "FILE.ZIP", false},
      {"*.ZIP", "file.zip", true},
      {"*.ZIP", "file.zipx", false},
      {"F*.ZIP", "FILE0001.ZIP", true},
      {"F*.ZIP", "GILE.ZIP", false},
      {"F*X.ZIP", "FOO.ZIP", true},  // what follows '*' in a part is ignored
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      // no wildcards: the parts compare ASCII case-insensitively
      {"FILE.ZIP", "file.zip", true},
      {"FILE.ZIP", "FILE.ZI", false},
      {"FILE", "FILE.ZIP", false},
      {"FILE.", "FILE", true},
      {"\x84"
       "B.TXT",
       "\x84"
       "b.txt",
       true},
      {"\x84"
       "B.TXT",
       "\x94"
       "B.TXT",
       false},
      // host names longer than 8.3 are matched on their whole parts
      {"*.TXT", "longfilename.txt", true},
      {"LONGFILE.TXT", "longfilename.txt", false},
      {"*.GZ", "doc.tar.gz", false},
      {"*.TAR.GZ", "doc.tar.gz", true},
      {"????????.???", "longfilename.txt", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(WildcardMatch(c.Pattern, c.Name), c.Matches) << c.Pattern << " against " << c.Name;
  }
}

}  // namespace
