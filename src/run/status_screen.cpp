#include "run/status_screen.h"

#include <cmath>

#include "run/run_options.h"
#include "run/screen_images.h"
#include "runtime/console.h"
#include "util/text.h"

uint8_t TotalBarCells = 0;
uint8_t CurrentBarCells = 0;

namespace {

constexpr uint8_t FullBlock = 0xDB;    // a drawn bar cell
constexpr uint8_t OptionMark = 0xFE;   // the square that replaces a box's dot
constexpr int BarColumn = 11;          // first cell of both bars
constexpr int TotalRow = 21;
constexpr int CurrentRow = 22;
constexpr int PercentColumn = 66;
// The bars are 50 cells wide but are stepped in 51sts of the count, so the
// last cell's threshold is the count itself and the bar never overflows.
constexpr int BarSteps = 51;

struct OptionPlace {
  uint8_t Column;
  uint8_t Row;
  bool RunOptions::*Flag;
};

// The box of every option the screen shows, in the order they are marked.
constexpr OptionPlace OptionPlaces[] = {
    {23, 10, &RunOptions::PackExtended},   {23, 11, &RunOptions::SortFiles},
    {23, 12, &RunOptions::SkipCdRom},      {23, 13, &RunOptions::ImportFilesBbs},
    {49, 10, &RunOptions::CheckSizes},     {49, 11, &RunOptions::CheckDates},
    {49, 12, &RunOptions::CheckOffline},   {49, 13, &RunOptions::CheckPoints},
    {78, 10, &RunOptions::FormatDescriptions}, {78, 11, &RunOptions::CapFirstLine},
    {78, 12, &RunOptions::StripColours},
};

void WriteAreaRange() {
  WriteColourAt(19, 8, "|08[|15" + IntToText(Options.FirstArea) + "|07-|15" +
                           IntToText(Options.LastArea) + "|08]");
}

void WritePercentage(int row, int32_t index, int32_t count) {
  WriteColourAt(PercentColumn, static_cast<uint8_t>(row),
                "|15" + PadLeft(IntToText(Percentage(index, count)), ' ', 3));
}

void StepBar(uint8_t& cells, int row, int32_t index, int32_t count) {
  if (cells >= BarSteps) return;
  double step = count / static_cast<double>(BarSteps);
  if (index >= step * cells + step) {
    WriteColourAt(static_cast<uint8_t>(BarColumn + cells), static_cast<uint8_t>(row),
                  "|15" + CountedString::Of(FullBlock));
    ++cells;
  }
}

}  // namespace

void DrawStatusScreen() {
  SetCursorHidden(true);
  ClearScreen();
  ShowScreenImage(StatusScreen());
  WriteAreaRange();
  for (const OptionPlace& place : OptionPlaces) {
    if (Options.*place.Flag) {
      WriteColourAt(place.Column, place.Row, "|15" + CountedString::Of(OptionMark));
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

void WriteTotalPercentage(int32_t index, int32_t count) {
  WritePercentage(TotalRow, index, count);
}

void WriteCurrentPercentage(int32_t index, int32_t count) {
  WritePercentage(CurrentRow, index, count);
}

void StepTotalBar(int32_t index, int32_t count) { StepBar(TotalBarCells, TotalRow, index, count); }

void StepCurrentBar(int32_t index, int32_t count) {
  StepBar(CurrentBarCells, CurrentRow, index, count);
}

void ClearActivityLine() { WriteColourAt(14, 15, "|15" + PadRight(" ", ' ', 63)); }

void ShowActivity(const CountedString& message) {
  ClearActivityLine();
  WriteColourAt(14, 15, message);
}
