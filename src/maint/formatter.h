// The description formatter: capitalised words, kept technical words in
// capitals, lower-case version "v", upper-case stand-alone extensions; a
// blank-separated word that is a web or e-mail address stays as written.
#pragma once

#include "util/counted_string.h"

CountedString FormatDescription(const CountedString& line);
// Position (from 1) of the leftmost match of the pattern ("@" letter, "#"
// digit, "?" any, byte 1 a casing delimiter or the text's ends), or 0.
int MatchPattern(const CountedString& pattern, const CountedString& text);
