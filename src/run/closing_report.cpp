#include "run/closing_report.h"

#include <algorithm>

#include "screen/console.h"
#include "screen/screen_images.h"
#include "util/text.h"

namespace {

constexpr int FramedWidth = 78;  // text between the two blocks of a framed row

CountedString Repeat(uint8_t ch, int count) { return PadRight(CountedString::Of(ch), ch, static_cast<int16_t>(count)); }

// A banner row on blue: a light blue block at the left, the text in its
// colour over 78 cells, a dark grey block at the right. Each row is exactly
// 80 cells wide, so the cursor moves on to the next row by itself.
CountedString FramedRow(uint8_t leftBlock, const char* textColour, const CountedString& text) {
  return "|17|09" + CountedString::Of(leftBlock) + textColour + PadRight(text, ' ', FramedWidth) + "|08" +
         CountedString::Of(FullBlock) + "|16";
}

}  // namespace

void ShowClosingReport(const std::vector<AreaOutcome>& areas) {
  ClearScreen();
  WriteColour("|16|09" + Repeat(LowerHalf, 79) + "|01" + CountedString::Of(LowerHalf) + "|16");
  WriteColour(FramedRow(FullBlock, "|15", " " + CountedString(BannerTitle)));
  WriteColour(FramedRow(DarkShade, "|09", BannerLine3));
  // The same columns as on the stored images, where this line starts at 3.
  WriteColour(FramedRow(MediumShade, "|07", " " + CountedString(BannerLine4)));
  WriteColour("|16|01" + CountedString::Of(UpperHalf) + "|08" + Repeat(UpperHalf, 79) + "|16");
  WriteColour("|07\r\n");
  if (std::ranges::any_of(areas, [](const AreaOutcome& area) { return area.NoSpaceToSort; })) {
    WriteColour("|12ERROR: Not enough free disk space to sort file area(s).\r\n");
  }
  SetCursorHidden(false);
}
