// Pure renderings of the screen's cells for standard output: ANSI escape
// sequences for a terminal, plain UTF-8 text for a pipe or file. They only
// build text, so they can be checked without a terminal.
#pragma once

#include <cstdint>
#include <string>

// Whether the terminal gets colours: NO_COLOR asks for none, and the
// screen is then drawn in the terminal's own colours, a bright foreground
// as bold and a coloured background as reverse video, so that bars and
// highlighted fields stay visible.
enum class CellColours { Colour, Monochrome };

// The SGR sequence that selects a cell attribute: foreground, background and
// blink, starting from a reset so that no earlier blink stays on.
std::string AnsiAttribute(uint8_t attribute, CellColours colours = CellColours::Colour);
// Moves the terminal cursor to a column and row, both from 1.
std::string AnsiCursorTo(int column, int row);
// The sequences that turn the cells the terminal shows into screen's cells:
// only the cells that differ are sent. shown == nullptr redraws every cell.
// Both hold 4000 bytes of cells. Leaves the terminal's attribute reset.
std::string RenderChangedCells(const uint8_t* screen, const uint8_t* shown, CellColours colours = CellColours::Colour);
// Rows 1 to the last non-blank row as UTF-8 text, each ending "\n", with
// trailing blanks (0x20 and 0x00) removed.
std::string RenderPlainText(const uint8_t* screen);
