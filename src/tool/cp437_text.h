// Text typed on a Linux command line (UTF-8) as the BBS stores it (code
// page 437), and back for a listing on the terminal.
#pragma once

#include <string>
#include <string_view>

// Converts UTF-8 to code page 437, character by character ("ZÏP" is three
// characters). False, with the reason in problem, for text that is not
// UTF-8, a character that code page 437 does not have, or a control
// character (below 32, and 127), which no BBS text may hold.
bool Utf8ToCp437(std::string_view utf8, std::string& cp437, std::string& problem);
// Code page 437 as UTF-8, control bytes shown escaped as \xNN.
std::string Cp437ToShownUtf8(std::string_view cp437);
