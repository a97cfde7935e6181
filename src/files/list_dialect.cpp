#include "files/list_dialect.h"

#include <array>
#include <utility>

#include "import/files_bbs_import.h"
#include "files/list_columns.h"
#include "files/list_name.h"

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

ListLine EntryLine(ListDialect dialect, std::string_view text) {
  size_t quoted = dialect == ListDialect::DescriptIon ? QuotedLength(text) : 0;
  size_t end = quoted != 0 ? quoted : WordEnd(dialect, text);
  std::string_view name = quoted != 0 ? text.substr(1, quoted - 2) : text.substr(0, end);
  std::string_view rest = text.substr(end);
  if (dialect != ListDialect::DescriptIon && name.find('.') == std::string_view::npos) {
    return NoEntry("", "its first word holds no dot, so it names no file");
  }
  std::string reason;
  std::string word = ListWordFor(name, reason);
  if (word.empty()) return NoEntry(std::string(name), reason);
  rest = Trimmed(rest, dialect != ListDialect::Native);
  if (dialect == ListDialect::Columns) rest = Trimmed(rest.substr(LeadingColumns(rest).Length));
  ListLine line;
  line.Kind = LineKind::Entry;
  line.Name = word;
  line.Text = Described(rest);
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

bool DialectByName(std::string_view name, ListDialect& dialect) {
  for (const auto& [n, d] : Names) {
    if (name == n) {
      dialect = d;
      return true;
    }
  }
  return false;
}

ListLine ReadListLine(ListDialect dialect, std::string_view line) {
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
  return EntryLine(dialect, dialect == ListDialect::Native ? Trimmed(line, false) : text);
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
}

// Columns win when most entries have them; then tabs after the name; then
// further lines without a marker; a DESCRIPT.ION by its name or its quotes.
ListDialect ChooseDialect(const DialectVotes& votes) {
  if (votes.NamedDescriptIon || (votes.Quoted > 0 && votes.Marked == 0 && votes.Indented == 0)) {
    return ListDialect::DescriptIon;
  }
  if (votes.Entries > 0 && votes.WithColumns * 2 > votes.Entries) return ListDialect::Columns;
  if (votes.Entries > 0 && votes.WithTab * 2 > votes.Entries) return ListDialect::Tabs;
  if (votes.Indented > 0) return ListDialect::Indented;
  return ListDialect::Native;
}
