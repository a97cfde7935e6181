// The size and date columns that many list dialects put between a file's
// name and its description ("GAME.EXE  3,000  03-03-95  A game"), in
// either order: sizes with or without thousands separators and with or
// without a unit (K, KB, M, MB, G, GB, B, Bytes); dates as MM-DD-YY,
// MM/DD/YYYY, DD.MM.YY or YYYY-MM-DD, with or without a time (12:30,
// 12:30:59), with or without AM/PM. Pure.
#pragma once

#include <cstddef>
#include <string_view>

bool IsSizeColumn(std::string_view word);
bool IsSizeUnit(std::string_view word);
bool IsDateColumn(std::string_view word);
bool IsTimeColumn(std::string_view word);

// What stands at the start of the text after a name.
struct ColumnsFound {
  bool Size = false;
  bool Date = false;
  size_t Length = 0;  // characters they take, up to the end of the last one
};
// At most one size and one date (with its time and AM/PM), in either
// order, each a blank- or tab-separated word (a unit may be one of its own).
ColumnsFound LeadingColumns(std::string_view text);
