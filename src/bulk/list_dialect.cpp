#include "bulk/list_dialect.h"

#include <array>
#include <utility>

#include "bulk/list_columns.h"
#include "bulk/list_name.h"
#include "bulk/named_values.h"
#include "import/files_bbs_import.h"
#include "util/text.h"

namespace {

constexpr std::array<std::pair<const char*, ListDialect>, 5> Names = {{
    {"native", ListDialect::Native},
    {"columns", ListDialect::Columns},
    {"indented", ListDialect::Indented},
    {"tabs", ListDialect::Tabs},
    {"descript.ion", ListDialect::DescriptIon},
}};

bool IsGap(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text, bool tabsToo = true) {
  auto gap = [&](char c) { return c == ' ' || (tabsToo && c == '\t'); };
  while (!text.empty() && gap(text.front())) text.remove_prefix(1);
  while (!text.empty() && gap(text.back())) text.remove_suffix(1);
  return text;
}

// Tabs inside a description become blanks: the BBS shows a tab as a glyph.
std::string Described(std::string_view text) {
  std::string out(Trimmed(text));
  for (char& c : out) {
    if (c == '\t') c = ' ';
  }
  return out;
}

ListLine NoEntry(std::string name, std::string why) {
  ListLine line;
  line.Kind = LineKind::NoEntry;
  line.Name = std::move(name);
  line.Why = std::move(why);
  return line;
}

// Where the first word ends: at a blank, and in every dialect but the
// import's own at a tab too (the import keeps a tab in the word).
size_t WordEnd(ListDialect dialect, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || (text[i] == '\t' && dialect != ListDialect::Native)) return i;
  }
  return text.size();
}

// A name in double quotes at the start (DESCRIPT.ION): its length with the
// quotes, 0 when the line has none.
size_t QuotedLength(std::string_view text) {
  if (text.empty() || text[0] != '"') return 0;
  size_t close = text.find('"', 1);
  return close == std::string_view::npos ? 0 : close + 1;
}

std::string Quoted(std::string_view word) { return "\"" + QuotedName(word) + "\""; }

// A first word without a dot names a file without an extension when the
// list's directory holds one by that name, or, in a list of columns, when
// a date column follows it. Else the line names no file; the message says
// how to write such a name.
ListLine DotlessName(const ListForm& form, std::string_view name, std::string_view rest, std::string& word) {
  std::string reason;
  std::string listWord = ListWordFor(name, reason);
  if (!listWord.empty() && form.FilesThere != nullptr && form.FilesThere->count(UpperAscii(name)) != 0) {
    word = listWord;
    ListLine guessed;
    guessed.Note = Quoted(name) + " taken for a file without an extension: the list's directory holds it";
    return guessed;
  }
  if (!listWord.empty() && form.Dialect == ListDialect::Columns && LeadingColumns(Trimmed(rest)).Date) {
    word = listWord;
    ListLine guessed;
    guessed.Note = Quoted(name) + " taken for a file without an extension: a date column follows it";
    return guessed;
  }
  std::string why = "its first word holds no dot, so it names no file";
  if (!listWord.empty()) why += " (a file without an extension is written " + QuotedName(listWord) + ")";
  return NoEntry("", why);
}

// The description after the name: the columns of a list of columns go, and
// the download counters of a list that has them.
std::string_view DescriptionAfterName(const ListForm& form, std::string_view rest, ListLine& line) {
  if (form.Dialect == ListDialect::Columns) {
    ColumnsFound columns = LeadingColumns(rest, form.DayFirst);
    if (form.ColumnsHaveDate && columns.Size && columns.PlainSize && !columns.Date && !columns.Counter) {
      line.Note = "\"" + std::string(rest.substr(0, rest.find_first_of(" \t"))) +
                  "\" kept in the description: the other entries' columns hold a date";
      return rest;
    }
    if (columns.Date) line.Date = columns.When;
    return Trimmed(rest.substr(columns.Length));
  }
  if (form.DropCounters) {
    size_t end = WordEnd(ListDialect::Tabs, rest);
    if (IsCounterColumn(rest.substr(0, end))) return Trimmed(rest.substr(end));
  }
  return rest;
}

ListLine EntryLine(const ListForm& form, std::string_view text) {
  ListDialect dialect = form.Dialect;
  size_t quoted = dialect == ListDialect::DescriptIon ? QuotedLength(text) : 0;
  size_t end = quoted != 0 ? quoted : WordEnd(dialect, text);
  std::string_view name = quoted != 0 ? text.substr(1, quoted - 2) : text.substr(0, end);
  std::string_view rest = text.substr(end);
  std::string word;
  ListLine line;
  if (dialect != ListDialect::DescriptIon && name.find('.') == std::string_view::npos) {
    line = DotlessName(form, name, rest, word);
    if (line.Kind == LineKind::NoEntry) return line;
  } else {
    std::string reason;
    word = ListWordFor(name, reason);
    if (word.empty()) return NoEntry(std::string(name), reason);
  }
  rest = Trimmed(rest, dialect != ListDialect::Native);
  line.Kind = LineKind::Entry;
  line.Name = word;
  line.Text = Described(DescriptionAfterName(form, rest, line));
  return line;
}

bool IndentContinues(ListDialect dialect) {
  return dialect == ListDialect::Columns || dialect == ListDialect::Indented || dialect == ListDialect::Tabs;
}

}  // namespace

const char* DialectName(ListDialect dialect) {
  for (const auto& [name, d] : Names) {
    if (d == dialect) return name;
  }
  return "native";
}

bool DialectByName(std::string_view name, ListDialect& dialect) { return ValueByName(Names, name, dialect); }

ListLine ReadListLine(ListDialect dialect, std::string_view line) {
  ListForm form;
  form.Dialect = dialect;
  return ReadListLine(form, line);
}

ListLine ReadListLine(const ListForm& form, std::string_view line) {
  ListDialect dialect = form.Dialect;
  // The import trims blanks only; a line of tabs is no empty line to it,
  // but it names no file either.
  std::string_view text = Trimmed(line);
  ListLine read;
  if (text.empty()) return read;
  if (IsContinuationMarker(static_cast<uint8_t>(text[0]))) {
    read.Kind = LineKind::Further;
    read.Marked = true;
    read.Text = Described(text.substr(1));
    return read;
  }
  if (IsGap(line[0]) && IndentContinues(dialect)) {
    read.Kind = LineKind::Further;
    read.Text = Described(text);
    return read;
  }
  return EntryLine(form, dialect == ListDialect::Native ? Trimmed(line, false) : text);
}

void CountDialectLine(DialectVotes& votes, std::string_view line) {
  std::string_view text = Trimmed(line);
  if (text.empty()) return;
  if (IsContinuationMarker(static_cast<uint8_t>(text[0]))) {
    ++votes.Marked;
    return;
  }
  if (IsGap(line[0])) {
    if (votes.Entries > 0) ++votes.Indented;
    return;
  }
  if (QuotedLength(text) != 0) {
    ++votes.Quoted;
    return;
  }
  size_t end = WordEnd(ListDialect::Tabs, text);
  if (text.substr(0, end).find('.') == std::string_view::npos) return;
  ++votes.Entries;
  if (end < text.size() && text[end] == '\t') ++votes.WithTab;
  ColumnsFound columns = LeadingColumns(Trimmed(text.substr(end)));
  if (columns.Size || columns.Date) ++votes.WithColumns;
  if (columns.Size && columns.PlainSize && !columns.Date) ++votes.PlainColumns;
  if (columns.Date) ++votes.WithDate;
  if (columns.Counter) ++votes.WithCounter;
  if (columns.Date && columns.DayFirst) ++votes.DayFirst;
  if (columns.Date && columns.MonthFirst) ++votes.MonthFirst;
}

// Columns win when most entries have telling ones (a date, a size with a
// unit or thousands separators), or when three in four have some: a
// description that starts with "1993" here and there makes no columns.
// Then tabs after the name; then further lines without a marker; a
// DESCRIPT.ION by its name or its quotes.
ListDialect ChooseDialect(const DialectVotes& votes) {
  if (votes.NamedDescriptIon || (votes.Quoted > 0 && votes.Marked == 0 && votes.Indented == 0)) {
    return ListDialect::DescriptIon;
  }
  int telling = votes.WithColumns - votes.PlainColumns;
  if (votes.Entries > 0 && telling * 2 > votes.Entries) return ListDialect::Columns;
  if (votes.Entries >= 2 && votes.WithColumns * 4 >= votes.Entries * 3) return ListDialect::Columns;
  if (votes.Entries > 0 && votes.WithTab * 2 > votes.Entries) return ListDialect::Tabs;
  if (votes.Indented > 0) return ListDialect::Indented;
  return ListDialect::Native;
}

ListForm FormOf(ListDialect dialect, const DialectVotes& votes) {
  ListForm form;
  form.Dialect = dialect;
  form.ColumnsHaveDate = votes.WithDate * 2 > votes.WithColumns;
  form.DayFirst = votes.DayFirst > 0 && votes.MonthFirst == 0;
  form.DropCounters = votes.Entries > 0 && votes.WithCounter * 2 > votes.Entries;
  return form;
}
