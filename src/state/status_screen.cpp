#include "state/status_screen.h"

#include <cmath>

#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/run_options.h"
#include "util/text.h"

namespace {

// The bars are 50 cells wide but are stepped in 51sts of the count, so the
// last cell's threshold is the count itself and the bar never overflows.
constexpr int BarSteps = 51;

struct OptionPlace {
  uint8_t Column;
  uint8_t Row;
  bool RunOptions::*Flag;
};

constexpr OptionPlace Place(int column, int row, bool RunOptions::*flag) {
  return {OptionBoxColumns[column], static_cast<uint8_t>(FirstOptionRow + row), flag};
}

// The box of every option the screen shows (column and row of the image's
// boxes), in the order they are marked.
constexpr OptionPlace OptionPlaces[] = {
    Place(0, 0, &RunOptions::PackExtended),       Place(0, 1, &RunOptions::SortFiles),
    Place(0, 2, &RunOptions::SkipCdRom),          Place(0, 3, &RunOptions::ImportFilesBbs),
    Place(1, 0, &RunOptions::CheckSizes),         Place(1, 1, &RunOptions::CheckDates),
    Place(1, 2, &RunOptions::CheckOffline),       Place(1, 3, &RunOptions::CheckPoints),
    Place(2, 0, &RunOptions::FormatDescriptions), Place(2, 1, &RunOptions::CapFirstLine),
    Place(2, 2, &RunOptions::StripColours),
};

void WriteAreaRange(const RunOptions& options) {
  WriteColourAt(AreaRangeField.Column, AreaRangeField.Row,
                "|08[|15" + IntToText(options.FirstArea) + "|07-|15" + IntToText(options.LastArea) + "|08]");
}

void WritePercentage(const ScreenField& field, int32_t index, int32_t count) {
  WriteColourAt(field.Column, field.Row, "|15" + PadLeft(IntToText(Percentage(index, count)), ' ', field.Width));
}

void StepBar(uint8_t& cells, const ScreenField& bar, int32_t index, int32_t count) {
  if (cells >= BarSteps) return;
  double step = count / static_cast<double>(BarSteps);
  if (index >= step * cells + step) {
    WriteColourAt(static_cast<uint8_t>(bar.Column + cells), bar.Row, "|15" + CountedString::Of(FullBlock));
    ++cells;
  }
}

}  // namespace

void DrawStatusScreen(const RunOptions& options) {
  SetCursorHidden(true);
  ClearScreen();
  ShowScreenImage(StatusScreen());
  WriteAreaRange(options);
  for (const OptionPlace& place : OptionPlaces) {
    if (options.*place.Flag) {
      WriteColourAt(place.Column, place.Row, "|15" + CountedString::Of(SmallSquare));
    }
  }
}

uint8_t Percentage(int32_t index, int32_t count) {
  // Nobody asks for a share of nothing; answer 0 rather than divide by it.
  if (count <= 0) return 0;
  double value = std::round((index + 1.0) / count * 100.0);
  // Kept to 8 bits as the value is stored.
  return static_cast<uint8_t>(static_cast<int64_t>(value));
}

void WriteTotalPercentage(int32_t index, int32_t count) { WritePercentage(TotalPercentField, index, count); }

void WriteCurrentPercentage(int32_t index, int32_t count) { WritePercentage(CurrentPercentField, index, count); }

void StepTotalBar(uint8_t& cells, int32_t index, int32_t count) { StepBar(cells, TotalBarField, index, count); }

void StepCurrentBar(uint8_t& cells, int32_t index, int32_t count) { StepBar(cells, CurrentBarField, index, count); }

void ClearActivityLine() {
  WriteColourAt(ActivityField.Column, ActivityField.Row, "|15" + PadRight(" ", ' ', ActivityField.Width));
}

void ShowActivity(const CountedString& message) {
  ClearActivityLine();
  WriteColourAt(ActivityField.Column, ActivityField.Row, message);
}
