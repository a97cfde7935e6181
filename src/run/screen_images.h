// The two stored screen images, built once from their tables.
#pragma once

#include "util/console.h"

const ScreenImage& HelpScreen();    // 80 x 21
const ScreenImage& StatusScreen();  // 80 x 25
