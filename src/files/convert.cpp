#include "files/convert.h"

#include <vector>

#include "tool/tool_exit_codes.h"
#include "files/files_output.h"
#include "files/list_dialect.h"
#include "files/list_name.h"
#include "host/dos_error.h"
#include "checked/text_file.h"
#include "util/text.h"

namespace {

constexpr size_t LineCapacity = CountedString::Capacity;

// The entry being converted and what has been left out.
struct Conversion {
  ListDialect Dialect = ListDialect::Native;
  bool Open = false;        // an entry takes further lines
  bool Described = false;   // it has a description
  bool Rejected = false;    // the entry above was left out: its further lines go with it
  int RejectedAt = 0;
  std::string Entry;        // its converted text so far
  int LeftOut = 0;
};

void Finish(Conversion& c) {
  if (c.Open) Emit(c.Entry);
  c.Entry.clear();
  c.Open = false;
}

void LeaveOut(Conversion& c, int number, const std::string& why) {
  Warn("line " + std::to_string(number) + " left out: " + why);
  ++c.LeftOut;
}

void TakeEntry(Conversion& c, const ListLine& line) {
  Finish(c);
  c.Open = true;
  c.Described = false;
  c.Rejected = false;
  c.Entry = line.Name;
  if (!line.Text.empty()) c.Entry += " " + line.Text;
  c.Described = !line.Text.empty();
  c.Entry += "\n";
}

void TakeFurther(Conversion& c, int number, const ListLine& line) {
  if (!c.Open) {
    LeaveOut(c, number,
             c.Rejected ? "a further line of line " + std::to_string(c.RejectedAt) + ", which is left out"
                        : "a further description line with no entry above it");
    return;
  }
  // An entry line that held nothing but its name (and columns) takes its
  // first further line as the description.
  if (!c.Described && c.Dialect != ListDialect::Native) {
    c.Entry.insert(c.Entry.size() - 1, " " + line.Text);
  } else {
    c.Entry += "| " + line.Text + "\n";
  }
  c.Described = true;
}

void TakeLine(Conversion& c, int number, const ListLine& line) {
  switch (line.Kind) {
    case LineKind::Empty:
      // To the import an empty line ends the entry above.
      if (c.Dialect == ListDialect::Native && c.Open) {
        Finish(c);
        c.Rejected = false;
      }
      return;
    case LineKind::Entry: TakeEntry(c, line); return;
    case LineKind::Further: TakeFurther(c, number, line); return;
    case LineKind::NoEntry:
      Finish(c);
      c.Rejected = true;
      c.RejectedAt = number;
      LeaveOut(c, number, (line.Name.empty() ? "" : QuotedName(line.Name) + ": ") + line.Why);
      return;
  }
}

bool IsDescriptIonName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return UpperCase(CountedString(name)).View() == "DESCRIPT.ION";
}

int OpenList(const ConvertOptions& options, TextFile& file) {
  int err = OpenTextFile(file, CountedString(options.File));
  if (err != 0) Warn("cannot read " + options.File + ": " + DosErrorMeaning(err));
  return err;
}

// Reads the whole list once and takes the dialect its lines point to.
bool DecideDialect(const ConvertOptions& options, ListDialect& dialect) {
  TextFile file;
  if (OpenList(options, file) != 0) return false;
  DialectVotes votes;
  votes.NamedDescriptIon = IsDescriptIonName(options.File);
  while (!TextFileAtEnd(file)) CountDialectLine(votes, ReadTextLine(file).View());
  CloseTextFile(file);
  dialect = ChooseDialect(votes);
  Warn("the list reads as the " + std::string(DialectName(dialect)) + " dialect (--from=" +
       DialectName(dialect) + ")");
  return true;
}

}  // namespace

int RunConvert(const ConvertOptions& options) {
  Conversion c;
  if (options.From == "auto") {
    if (!DecideDialect(options, c.Dialect)) return ToolExitUsage;
  } else if (!DialectByName(options.From, c.Dialect)) {
    Warn("no dialect " + options.From);
    return ToolExitUsage;
  }
  TextFile file;
  if (OpenList(options, file) != 0) return ToolExitUsage;
  int number = 0;
  while (!TextFileAtEnd(file)) {
    CountedString line = ReadTextLine(file);
    ++number;
    if (file.LineBytes > LineCapacity) {
      Warn("line " + std::to_string(number) + " has " + std::to_string(file.LineBytes) +
           " characters; only the first 255 are read, as the import reads them");
      ++c.LeftOut;
    }
    TakeLine(c, number, ReadListLine(c.Dialect, line.View()));
  }
  CloseTextFile(file);
  Finish(c);
  EmitFlush();
  return c.LeftOut == 0 ? ToolExitOk : ToolExitFindings;
}
