// The two stored screen images, built once from their tables.
#pragma once

#include <cstdint>

#include "screen/console.h"

constexpr int HelpScreenRows = 21;

const ScreenImage& HelpScreen();    // 80 x HelpScreenRows
const ScreenImage& StatusScreen();  // 80 x 25

// The banner's texts, shared by both images and the closing report. The
// title starts at column 3; the row 3 line fills columns 2 to 79, the row 4
// line columns 3 to 79.
extern const char* const BannerTitle;
extern const char* const BannerLine3;
extern const char* const BannerLine4;

// The code page 437 characters the screens are drawn with.
constexpr uint8_t LightShade = 0xB0;   // banner
constexpr uint8_t MediumShade = 0xB1;  // banner
constexpr uint8_t DarkShade = 0xB2;    // banner
constexpr uint8_t FullBlock = 0xDB;    // banner, and a drawn bar cell
constexpr uint8_t LowerHalf = 0xDC;    // banner
constexpr uint8_t UpperHalf = 0xDF;    // banner
constexpr uint8_t Bullet = 0xF9;       // in front of an option's label
constexpr uint8_t MiddleDot = 0xFA;    // an empty cell of a field or bar
constexpr uint8_t SmallSquare = 0xFE;  // a chosen option's mark, the sign of an error

// A field of the status screen that the run writes into: its first cell
// and its width in cells (the dots between its brackets on the image).
struct ScreenField {
  uint8_t Column;
  uint8_t Row;
  uint8_t Width;
};

// The area range, written with its own brackets over the image's "[]" and
// as wide as its text.
constexpr ScreenField AreaRangeField = {19, 8, 0};
// The boxes of the options, one dot wide, in three columns from row 10.
constexpr uint8_t OptionBoxColumns[] = {23, 49, 78};
constexpr uint8_t FirstOptionRow = 10;
// The line under "Processing:" that says what is being done.
constexpr ScreenField ActivityField = {14, 15, 63};
constexpr ScreenField AreaNameField = {11, 17, 68};
constexpr ScreenField AreaNumberField = {11, 18, 5};
constexpr ScreenField AreaCountField = {17, 18, 5};
constexpr ScreenField ListingNameField = {37, 18, 8};
constexpr ScreenField FileNumberField = {11, 19, 5};
constexpr ScreenField FileCountField = {17, 19, 5};
constexpr ScreenField FileNameField = {37, 19, 12};
constexpr ScreenField TotalBarField = {11, 21, 50};
constexpr ScreenField TotalPercentField = {66, 21, 3};
constexpr ScreenField CurrentBarField = {11, 22, 50};
constexpr ScreenField CurrentPercentField = {66, 22, 3};
