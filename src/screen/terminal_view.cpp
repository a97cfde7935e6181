#include "screen/terminal_view.h"

#include <array>

#include "host/process/terminal.h"
#include "util/screen_size.h"

namespace {

constexpr int RowBytes = ScreenColumns * 2;

// PC colour numbers 0-7 in ANSI order: the PC puts blue at 1 and red at 4,
// ANSI the other way round (likewise cyan and brown).
constexpr std::array<int, 8> AnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

bool IsBlank(uint8_t ch) { return ch == 0x20 || ch == 0x00; }

std::string MonochromeAttribute(uint8_t attribute) {
  std::string out = "\x1b[0";
  if (attribute & 0x08) out += ";1";  // bit 3: the bright half of the colours
  if (attribute & 0x70) out += ";7";  // bits 4-6: a background that is not black
  if (attribute & 0x80) out += ";5";  // bit 7: blink
  out += 'm';
  return out;
}

}  // namespace

std::string AnsiAttribute(uint8_t attribute, CellColours colours) {
  if (colours == CellColours::Monochrome) return MonochromeAttribute(attribute);
  int foreground = attribute & 0x0F;         // bits 0-3
  int background = (attribute >> 4) & 0x07;  // bits 4-6
  std::string out = "\x1b[0;";
  if (foreground < 8) {
    AppendNumber(out, 30 + AnsiColour[foreground]);
  } else {
    AppendNumber(out, 90 + AnsiColour[foreground - 8]);  // the bright colours
  }
  out += ';';
  AppendNumber(out, 40 + AnsiColour[background]);
  if (attribute & 0x80) out += ";5";  // bit 7: blink
  out += 'm';
  return out;
}

std::string AnsiCursorTo(int column, int row) {
  std::string out = "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
  return out;
}

std::string RenderChangedCells(const uint8_t* screen, const uint8_t* shown, CellColours colours) {
  std::string out;
  int lastAttribute = -1;  // none sent yet in this rendering
  for (int row = 0; row < ScreenRows; ++row) {
    bool inRun = false;  // the terminal cursor stands on this cell
    for (int column = 0; column < ScreenColumns; ++column) {
      int at = row * RowBytes + column * 2;
      uint8_t ch = screen[at];
      uint8_t attribute = screen[at + 1];
      if (shown != nullptr && shown[at] == ch && shown[at + 1] == attribute) {
        inRun = false;
        continue;
      }
      if (!inRun) out += AnsiCursorTo(column + 1, row + 1);
      inRun = true;
      if (attribute != lastAttribute) {
        out += AnsiAttribute(attribute, colours);
        lastAttribute = attribute;
      }
      out += Cp437ToUtf8(ch);
    }
  }
  if (lastAttribute >= 0) out += "\x1b[0m";
  return out;
}

std::string RenderPlainText(const uint8_t* screen) {
  std::string out;
  std::string pending;  // blank rows not yet known to lie before a non-blank one
  for (int row = 0; row < ScreenRows; ++row) {
    const uint8_t* cells = screen + row * RowBytes;
    int length = ScreenColumns;
    while (length > 0 && IsBlank(cells[(length - 1) * 2])) --length;
    if (length == 0) {
      pending += '\n';
      continue;
    }
    out += pending;
    pending.clear();
    for (int column = 0; column < length; ++column) out += Cp437ToUtf8(cells[column * 2]);
    out += '\n';
  }
  return out;
}
