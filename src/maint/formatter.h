// The description formatter: capitalised words, kept technical words in
// capitals, lower-case version "v", upper-case stand-alone extensions; a
// blank-separated word that is a web or e-mail address stays as written.
#pragma once

#include "util/counted_string.h"

CountedString FormatDescription(const CountedString& line);
// The vector instructions the formatter may use: at most those given, and
// of them only those the processor has. Every choice gives the same
// result; the tests prove it on the choices the machine offers. ByteShuffle
// steps sixteen characters at a time, WideByteShuffle thirty-two where the
// processor can (AVX2), else sixteen.
enum class FormatterInstructions { Base, ByteShuffle, WideByteShuffle };
CountedString FormatDescription(const CountedString& line, FormatterInstructions most);
// The same, written over the line itself (its trailing blanks removed);
// true when that changed it.
bool FormatDescriptionInPlace(CountedString& line);
// Position (from 1) of the leftmost match of the pattern ("@" letter, "#"
// digit, "?" any, byte 1 a casing delimiter or the text's ends), or 0.
int MatchPattern(const CountedString& pattern, const CountedString& text);
