// The status screen: drawn once, then only its fields are written.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/run_options.h"
#include "util/counted_string.h"

// Draws the screen with the options and the area range the run was given.
void DrawStatusScreen(const RunOptions& options);
// Rounded ((index + 1) / count) * 100, halves away from zero, 8 bits.
uint8_t Percentage(int32_t index, int32_t count);
// "|15" and the percentage PadLeft to 3, at column 66 of row 21 or 22.
void WriteTotalPercentage(int32_t index, int32_t count);
void WriteCurrentPercentage(int32_t index, int32_t count);
// What the record fields last showed, kept by the area's pass: the
// percentage and the count, whether every field was stored as it is, and
// the screen's changes after that.
struct ShownRecordFields {
  int32_t Percent = -1;
  int32_t Count = -1;
  bool AsStored = false;
  uint64_t Changes = 0;
};
// What the pass shows of record index (from 0) of count: the area's
// percentage, then the record's number, the count and the name, in white.
// The percentage and the count, which seldom change, are written only when
// they do or when anything else may have changed the screen since.
void ShowRecordFields(ShownRecordFields& shown, int32_t index, int32_t count, std::string_view name);
// Adds at most one cell to the bar when index has passed the next step
// (count / 51 per cell); cells is how many the bar shows, kept by the caller
// (the area loop for the total bar, the area's pass for the current one).
void StepTotalBar(uint8_t& cells, int32_t index, int32_t count);
void StepCurrentBar(uint8_t& cells, int32_t index, int32_t count);
// Clears the activity line (14, 15) and writes one message there.
void ClearActivityLine();
void ShowActivity(const CountedString& message);
