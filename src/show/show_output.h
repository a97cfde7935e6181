// What the listing viewer prints goes through here: collected in pieces and
// written to standard output as they fill, so that memory stays the same
// however long the listing is. BBS texts are code page 437 and are printed
// as UTF-8; their colour codes become terminal colours, are left out, or are
// kept as typed.
#pragma once

#include <string>
#include <string_view>

#include "util/counted_string.h"

enum class ColourCodes { Colour, Strip, Keep };

// What is collected is the process's standard output not yet written, one
// for the process: it is kept in show_output.cpp alone. How colour codes
// are shown is the viewer's choice from its command line, handed to each
// call that shows a BBS text.

// Text that is already UTF-8 (labels, numbers).
void Out(std::string_view text);
// A BBS text, its colour codes shown as codes says.
void OutDosText(const CountedString& text, ColourCodes codes);
// The same, filled with blanks on the right to width visible characters.
void OutDosTextPadded(const CountedString& text, int width, ColourCodes codes);
// The characters OutDosText shows of a text.
int ShownWidth(const CountedString& text, ColourCodes codes);
// Writes what is collected.
void FlushOut();

// A BBS text as UTF-8, every byte kept (colour codes included).
std::string DosToUtf8(const CountedString& text);
// The number of characters a text shows once its colour codes are gone.
int VisibleLength(const CountedString& text);
