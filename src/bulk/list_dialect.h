// The dialects of FILES.BBS-style lists that other programs write, and how
// each line of one reads: an entry (a file's name and its description), a
// further description line of the entry above, or a line that names no
// file. Pure, so that every dialect is tested without a disk.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "bulk/list_columns.h"

enum class ListDialect {
  Native,       // the import's own form: the first blank-separated word with a dot names the
                // file; further lines start with + | : or >
  Columns,      // size and date columns between name and description
  Indented,     // further lines indented with blanks or tabs, no marker
  Tabs,         // a tab between name and description
  DescriptIon,  // one line per file; a name in double quotes may hold blanks
};

// "native", "columns", "indented", "tabs", "descript.ion".
const char* DialectName(ListDialect dialect);
bool DialectByName(std::string_view name, ListDialect& dialect);

enum class LineKind {
  Empty,    // blanks and tabs only
  Entry,    // Name and Text (the description, possibly empty)
  Further,  // Text: a further description line of the entry above
  NoEntry,  // names no file; Why says why (Name holds the word taken for one, if any)
};

struct ListLine {
  LineKind Kind = LineKind::Empty;
  std::string Name;  // the word the converted list names the file by
  std::string Text;
  std::string Why;
  bool Marked = false;  // a further line that starts with a marker
  ListDate Date;        // an entry's date column, when it has one
  std::string Note;     // what was guessed about the line, for a message that names it
};

// A dialect and what the whole list has shown about its lines.
struct ListForm {
  ListDialect Dialect = ListDialect::Native;
  bool ColumnsHaveDate = false;  // most entries' columns hold a date: a bare number alone is no column
  bool DayFirst = false;         // its dates put the day first (24/12/95)
  bool DropCounters = false;     // its entries carry download counters ("[05]") after the name
  // The files in the list's directory, by upper-case name: a first word
  // without a dot that is one of them names a file without an extension.
  const std::map<std::string, std::string>* FilesThere = nullptr;
};

// How one line (without its line end) reads in a list of that form.
ListLine ReadListLine(const ListForm& form, std::string_view line);
// The same with nothing known of the rest of the list.
ListLine ReadListLine(ListDialect dialect, std::string_view line);

// What decides the dialect of a whole list: its lines are counted, then
// the most telling dialect is taken.
struct DialectVotes {
  int Entries = 0;                // lines that start with a word holding a dot
  int WithColumns = 0;            // ... followed by a size or a date
  int PlainColumns = 0;           // ... of which a bare number alone ("1993"): weak evidence
  int WithDate = 0;               // ... followed by a date
  int WithCounter = 0;            // ... followed by a download counter ("[05]")
  int DayFirst = 0;               // dates whose first number can only be a day
  int MonthFirst = 0;             // dates whose second number can only be a day
  int WithTab = 0;                // ... followed by a tab
  int Indented = 0;               // indented lines without a marker after an entry
  int Marked = 0;                 // lines that start with a marker
  int Quoted = 0;                 // lines that start with a name in double quotes
  bool NamedDescriptIon = false;  // the file is called DESCRIPT.ION
};
void CountDialectLine(DialectVotes& votes, std::string_view line);
ListDialect ChooseDialect(const DialectVotes& votes);
// The form of a list in a dialect, from its votes.
ListForm FormOf(ListDialect dialect, const DialectVotes& votes);
