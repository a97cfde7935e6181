// The program's 80 x 25 screen of cells (a code page 437 character and an
// attribute each) and its cursor. Every output goes here; the terminal, when
// standard output is one, is only a view that is redrawn in batches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/counted_string.h"
#include "util/screen_size.h"

// A stored full-screen text image, 80 cells wide: cells row after row,
// character then attribute; its rows are what its length holds.
struct ScreenImage {
  std::vector<uint8_t> Cells;  // 80 * rows * 2 bytes
};

// The attribute given to every character written and every cell cleared.
uint8_t TextAttribute();
void SetTextAttribute(uint8_t attribute);

// The place SaveScreen keeps the screen: 4002 bytes, 4000 of screen cells,
// then a cursor column and row (from 1) that the caller may keep there.
// Start-up reserves it (false when there is no memory for it); until then,
// and after ReleaseScreenSave, there is none and ScreenSaveArea is null.
constexpr size_t ScreenSaveBytes = 4002;
bool ReserveScreenSave();
void ReleaseScreenSave();
uint8_t* ScreenSaveArea();

// Blank screen in light grey on black, cursor at 1,1; notes whether
// standard output is a terminal and installs the Ctrl-Break handler.
void InitConsole();

void ClearScreen();
// Moves the cursor; a position outside the screen leaves it where it is.
void GotoXY(int column, int row);
int WhereX();
int WhereY();
// Writes one character: CR, LF, backspace and bell act, others are stored.
void WriteChar(uint8_t ch);
// Writes a text at the cursor, interpreting "|NN" colour codes.
void WriteColour(const CountedString& text);
// The number that the two characters after the "|" at 1-based pos give.
int32_t ColourCodeAt(const CountedString& text, int pos);
// What that colour code does to an attribute; false when the number is no
// code and the "|" is shown as it is.
bool ApplyColourCode(int32_t code, uint8_t& attribute);
void WriteColourAt(uint8_t column, uint8_t row, const CountedString& text);
// The same as WriteColourAt with "|NN" for code (1 to 31) in front of text,
// for the fields written for every record: a text without a "|" or a
// character that moves the cursor, ending before the row's last cell, is
// stored as it is, without being copied or parsed; true when it was (only
// its own cells then changed, and the attribute by the code).
bool WriteInColourAt(uint8_t column, uint8_t row, uint8_t code, std::string_view text);
// A number that grows with every output and every change of the attribute:
// a caller that finds it as it left it knows that the screen and the
// attribute are as its own last output left them.
uint64_t ScreenChanges();
void ShowScreenImage(const ScreenImage& image);
// The cells to the save place and back; without one, nothing is done.
void SaveScreen();
void RestoreScreen();

// Hides the terminal cursor while the status screen is up.
void SetCursorHidden(bool hidden);
// Sends changed cells to the terminal now (before a child program starts,
// after it ends); otherwise drawing happens at most about 30 times a second.
void FlushScreen();
// Called once as the process ends, whatever the reason: draws the final
// screen (or prints it as text when standard output is no terminal) and
// writes ZELK_SCREEN_DUMP.
void FinishConsole();

// Writes a line for the operator on standard error ("zelk: warning: ...").
// While the screen is drawn on the terminal that standard error also goes
// to, the line waits until the final screen is drawn, so that it does not
// tear the screen.
void WarnOnStderr(const std::string& line);

// The 4000 bytes of screen cells and the cursor, for tests and the dump.
const uint8_t* ScreenCells();
// The 4002-byte dump: cells, then cursor column and row, both from 1.
std::vector<uint8_t> ScreenDump();
// Back to the starting state, for tests.
void ResetConsoleForTests();
