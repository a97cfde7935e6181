// The two stored screen images, built once from their tables.
#pragma once

#include <cstdint>

#include "runtime/console.h"

const ScreenImage& HelpScreen();    // 80 x 21
const ScreenImage& StatusScreen();  // 80 x 25

// The banner's texts, shared by both images and the closing report. The
// title starts at column 3; the row 3 line fills columns 2 to 79, the row 4
// line columns 3 to 79.
extern const char* const BannerTitle;
extern const char* const BannerLine3;
extern const char* const BannerLine4;

// The code page 437 block characters of the banner.
constexpr uint8_t LightShade = 0xB0;
constexpr uint8_t MediumShade = 0xB1;
constexpr uint8_t DarkShade = 0xB2;
constexpr uint8_t FullBlock = 0xDB;
constexpr uint8_t LowerHalf = 0xDC;
constexpr uint8_t UpperHalf = 0xDF;
