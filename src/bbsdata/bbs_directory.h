// Where the BBS is: the directory that holds its CONFIG.KS, as the
// environment or a "/P:" option names it. Both programs find it this way.
#pragma once

#include "util/counted_string.h"

// The first of the environment variables KESTRAND, KS and BBS that is set
// and not empty, else the program's own directory.
CountedString DefaultBbsDirectory();
// The directory a "/P:" option names, with its trailing backslash, when it
// holds a CONFIG.KS; otherwise the empty text (the option is passed over).
CountedString BbsDirectoryOption(const CountedString& path);
