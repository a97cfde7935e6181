// Where the BBS is: the directory that holds its CONFIG.KS, as the
// environment or a "/P:" option names it. Every program finds it this way.
#pragma once

#include <string>

#include "util/counted_string.h"

// The first of the environment variables KESTRAND, KS and BBS that is set
// and not empty, else the program's own directory.
CountedString DefaultBbsDirectory();
// The directory a "/P:" option names, with its trailing backslash. It is
// used whether or not it holds a CONFIG.KS: a wrong one ends the run with
// the missing CONFIG.KS rather than let the run work on another BBS.
CountedString BbsDirectoryOption(const CountedString& path);
// For the message of a missing CONFIG.KS: the host path looked for and why
// it failed, then every place the directory may come from ("/P:" as
// givenOption says, empty when none was given; KESTRAND, KS, BBS, the
// program's directory), its value and which one was used.
std::string BbsSearchText(const CountedString& chosen, const CountedString& givenOption);
