// Reading cells of a stored image or of the program's screen in tests:
// columns and rows from 1.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"

namespace screen_cells {

// Keep column within 1 to 80: column 81 would quietly read the first cell of the next row. Past
// the end of the image, at() throws.
inline uint8_t ImageChar(const ScreenImage& image, int column, int row) {
  return image.Cells.at(((row - 1) * 80 + column - 1) * 2);
}
inline uint8_t ImageAttr(const ScreenImage& image, int column, int row) {
  return image.Cells.at(((row - 1) * 80 + column - 1) * 2 + 1);
}
// Returns the raw character bytes without their colours, so it compares directly with ScreenText.
inline std::string ImageText(const ScreenImage& image, int column, int row, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) text.push_back(static_cast<char>(ImageChar(image, column + i, row)));
  return text;
}

// Reads the screen as it is at the moment of the call, with the same cell layout as an image.
inline uint8_t ScreenChar(int column, int row) { return ScreenCells()[((row - 1) * 80 + column - 1) * 2]; }
inline uint8_t ScreenAttr(int column, int row) { return ScreenCells()[((row - 1) * 80 + column - 1) * 2 + 1]; }
inline std::string ScreenText(int column, int row, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) text.push_back(static_cast<char>(ScreenChar(column + i, row)));
  return text;
}

}  // namespace screen_cells
