// Where the operator's tools find the BBS: as zelk does, the directory
// given (--bbs, /P:) or else the default, with no falling back from a
// given one that holds no CONFIG.KS.
#pragma once

#include <string>

#include "util/counted_string.h"

// The BBS directory, ending in "\".
CountedString ToolBbsDirectory(const std::string& given);
// "no CONFIG.KS in C:\BBS\ (HOSTPATH: REASON)", for the exit with code 3.
std::string NoBbsText(const CountedString& directory);
