// The character set a list is written in, and its lines as the code page
// 437 text the BBS stores. Lists written on Linux are UTF-8; read as code
// page 437 every accented letter would become two or three glyphs ("Café"
// as "Caf├⌐"). Control bytes and terminal escape sequences have no place
// in a description. Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ListEncoding {
  Cp437,  // the BBS's own code page: bytes as they are
  Utf8,
  Latin1,  // ISO 8859-1, one byte a character
};

// "cp437", "utf-8", "latin1".
const char* EncodingName(ListEncoding encoding);
// Also "utf8", "437", "latin-1", "iso-8859-1".
bool EncodingByName(std::string_view name, ListEncoding& encoding);

// What the whole list's bytes say about UTF-8.
struct EncodingVotes {
  int Utf8Lines = 0;  // lines with a character of more than one byte, all well formed
  int BadLines = 0;   // lines that are not UTF-8
};
// cut: the line was cut at its end (a character may have lost its last bytes there).
void CountEncodingLine(EncodingVotes& votes, std::string_view line, bool cut);
// UTF-8 when some line needs it and no line contradicts it; else code page 437.
ListEncoding ChooseEncoding(const EncodingVotes& votes);

// One line as code page 437: characters the code page lacks become '?',
// an escape sequence (ESC [ ... letter) is left out, other control bytes
// but the tab become blanks; each such change is described in changes.
std::string ListLineToCp437(ListEncoding encoding, std::string_view line, bool cut, std::vector<std::string>& changes);
