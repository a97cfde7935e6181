// The shape of the program's text screen: 80 x 25 cells of a character
// byte and an attribute byte each.
#pragma once

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCellBytes = ScreenColumns * ScreenRows * 2;  // 4000
