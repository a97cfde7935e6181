// The size and date columns that many list dialects put between a file's
// name and its description ("GAME.EXE  3,000  03-03-95  A game"), in
// either order: sizes with or without thousands separators and with or
// without a unit (K, KB, M, MB, G, GB, B, Bytes); dates as MM-DD-YY,
// MM/DD/YYYY, DD.MM.YY or YYYY-MM-DD, with or without a time (12:30,
// 12:30:59), with or without AM/PM. A download counter in brackets
// ("[05]") may stand among them. Pure.
#pragma once

#include <cstddef>
#include <string_view>

bool IsSizeColumn(std::string_view word);
bool IsSizeUnit(std::string_view word);
bool IsDateColumn(std::string_view word);
bool IsTimeColumn(std::string_view word);
bool IsCounterColumn(std::string_view word);

// A date of a list, with its time when one was given.
struct ListDate {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  bool Valid = false;  // a day of the calendar from 1980 on (the first a DOS time stamp holds)
};

// What stands at the start of the text after a name.
struct ColumnsFound {
  bool Size = false;
  bool PlainSize = false;  // the size is a bare number ("1993" may as well be a year)
  bool Date = false;
  bool Counter = false;
  bool DayFirst = false;    // the date's first number is over 12: a day (24/12/95)
  bool MonthFirst = false;  // its second number is over 12: the month comes first (12/24/95)
  ListDate When;            // the date and time, when Date
  size_t Length = 0;        // characters they take, up to the end of the last one
};
// At most one size, one date (with its time and AM/PM) and one counter, in
// any order, each a blank- or tab-separated word (a unit may be one of its
// own). dayFirst: a date whose numbers could be either way round
// (03/04/95) is read day first, as the rest of its list shows.
ColumnsFound LeadingColumns(std::string_view text, bool dayFirst = false);
