// The text-file reader (host/files/text_file.h) as the program reads with
// it: a read or close that fails ends the run through the run-time error
// path, with the file's DOS name.
#pragma once

#include "host/files/text_file.h"
#include "util/counted_string.h"

// True at the end of the file or at a Ctrl-Z.
bool TextFileAtEnd(TextFile& file);
// The next line, without its line end; the empty text at the end.
CountedString ReadTextLine(TextFile& file);
// Closes the file if it is open.
void CloseTextFile(TextFile& file);
