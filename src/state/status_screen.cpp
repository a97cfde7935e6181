#include "state/status_screen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/run_options.h"
#include "util/text.h"

namespace {

// The bars are 50 cells wide but are stepped in 51sts of the count, so the
// last cell's threshold is the count itself and the bar never overflows.
constexpr int BarSteps = 51;

constexpr uint8_t White = 15;  // the colour code "|15" of every field written

// Which side of a field its text keeps to; the rest is blank.
enum class Align { Left, Right };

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

// The text in white in a field, filled with blanks to the field's width or
// cut to its first characters, as PadLeft and PadRight make it; built in
// place, because some fields are written for every record. True when it
// was stored as it is (console.h).
bool WriteField(const ScreenField& field, Align align, std::string_view text) {
  if (text.size() >= field.Width) return WriteInColourAt(field.Column, field.Row, White, text.substr(0, field.Width));
  std::array<char, UINT8_MAX> cells;
  size_t blanks = field.Width - text.size();
  char* at = cells.data();
  if (align == Align::Right) at = std::fill_n(at, blanks, ' ');
  at = std::copy(text.begin(), text.end(), at);
  if (align == Align::Left) std::fill_n(at, blanks, ' ');
  return WriteInColourAt(field.Column, field.Row, White, std::string_view(cells.data(), field.Width));
}

// A number's decimal text, as IntToText gives it, in digits.
std::string_view NumberText(int32_t value, std::array<char, 11>& digits) {
  char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return {digits.data(), static_cast<size_t>(end - digits.data())};
}

bool WriteNumber(const ScreenField& field, Align align, int32_t value) {
  std::array<char, 11> digits;
  return WriteField(field, align, NumberText(value, digits));
}

void WriteCell(uint8_t column, uint8_t row, uint8_t ch) {
  char cell = static_cast<char>(ch);
  WriteInColourAt(column, row, White, std::string_view(&cell, 1));
}

void WritePercentage(const ScreenField& field, int32_t index, int32_t count) {
  WriteNumber(field, Align::Right, Percentage(index, count));
}

void StepBar(uint8_t& cells, const ScreenField& bar, int32_t index, int32_t count) {
  if (cells >= BarSteps) return;
  double step = count / static_cast<double>(BarSteps);
  if (index >= step * cells + step) {
    WriteCell(static_cast<uint8_t>(bar.Column + cells), bar.Row, FullBlock);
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
      WriteCell(place.Column, place.Row, SmallSquare);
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

void ShowRecordFields(ShownRecordFields& shown, int32_t index, int32_t count, std::string_view name) {
  // Every field is written in white over the same background and the name
  // always last: when the last fields were stored as they are and nothing
  // was output since, a field whose text is the same still shows it, and
  // leaving it changes neither the attribute nor where the cursor ends.
  bool asLeft = shown.AsStored && shown.Changes == ScreenChanges();
  int32_t percent = Percentage(index, count);
  bool stored = true;
  if (!asLeft || percent != shown.Percent) stored &= WriteNumber(CurrentPercentField, Align::Right, percent);
  stored &= WriteNumber(FileNumberField, Align::Right, index + 1);
  if (!asLeft || count != shown.Count) stored &= WriteNumber(FileCountField, Align::Left, count);
  stored &= WriteField(FileNameField, Align::Left, name);
  shown = {percent, count, stored, ScreenChanges()};
}

void ClearActivityLine() {
  WriteField(ActivityField, Align::Left, " ");
}

void ShowActivity(const CountedString& message) {
  ClearActivityLine();
  WriteColourAt(ActivityField.Column, ActivityField.Row, message);
}
