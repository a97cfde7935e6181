#include "bulk/convert.h"

#include <vector>

#include "bulk/files_output.h"
#include "bulk/list_dialect.h"
#include "bulk/list_directory.h"
#include "bulk/list_encoding.h"
#include "bulk/list_name.h"
#include "bulk/list_times.h"
#include "host/files/replace_file.h"
#include "host/files/write_check.h"
#include "host/io/dos_error.h"
#include "host/process/terminal.h"
#include "runerror/text_file.h"
#include "tool/tool_exit_codes.h"
#include "util/text.h"

namespace {

constexpr size_t LineCapacity = CountedString::Capacity;

// The entry being converted and what has been left out.
struct Conversion {
  ListForm Form;
  bool Open = false;       // an entry takes further lines
  bool Described = false;  // it has a description
  bool Rejected = false;   // the entry above was left out: its further lines go with it
  int RejectedAt = 0;
  std::string Entry;                 // its converted text so far
  int LeftOut = 0;                   // lines left out or cut
  int Replaced = 0;                  // lines with a character that had to be replaced
  std::string* Collected = nullptr;  // the output kept here instead of written (--in-place)
  std::vector<ListedDate> Dates;     // the entries' dates, for --set-times
};

void Finish(Conversion& c) {
  if (c.Open) {
    if (c.Collected != nullptr) {
      *c.Collected += c.Entry;
    } else {
      Emit(c.Entry);
    }
  }
  c.Entry.clear();
  c.Open = false;
}

void Tell(int number, const std::string& what) { Warn("line " + std::to_string(number) + ": " + what); }

void LeaveOut(Conversion& c, int number, const std::string& why) {
  Warn("line " + std::to_string(number) + " left out: " + why);
  ++c.LeftOut;
}

void TakeEntry(Conversion& c, int number, const ListLine& line) {
  Finish(c);
  c.Open = true;
  c.Rejected = false;
  c.Entry = line.Name;
  if (!line.Text.empty()) c.Entry += " " + line.Text;
  c.Described = !line.Text.empty();
  c.Entry += "\n";
  if (line.Date.Year != 0) c.Dates.push_back({number, line.Name, line.Date});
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
  if (!c.Described && c.Form.Dialect != ListDialect::Native) {
    c.Entry.insert(c.Entry.size() - 1, " " + line.Text);
  } else {
    c.Entry += "| " + line.Text + "\n";
  }
  c.Described = true;
}

void TakeLine(Conversion& c, int number, const ListLine& line) {
  if (!line.Note.empty()) Tell(number, line.Note);
  switch (line.Kind) {
    case LineKind::Empty:
      // To the import an empty line ends the entry above.
      if (c.Form.Dialect == ListDialect::Native && c.Open) {
        Finish(c);
        c.Rejected = false;
      }
      return;
    case LineKind::Entry:
      TakeEntry(c, number, line);
      return;
    case LineKind::Further:
      TakeFurther(c, number, line);
      return;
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

// What one reading of the whole list says about it.
struct ListSurvey {
  DialectVotes Dialect;
  EncodingVotes Encoding;
};

bool SurveyList(const ConvertOptions& options, ListSurvey& survey) {
  TextFile file;
  if (OpenList(options, file) != 0) return false;
  survey.Dialect.NamedDescriptIon = IsDescriptIonName(options.File);
  while (!TextFileAtEnd(file)) {
    CountedString line = ReadTextLine(file);
    CountDialectLine(survey.Dialect, line.View());
    CountEncodingLine(survey.Encoding, line.View(), file.LineBytes > LineCapacity);
  }
  CloseTextFile(file);
  return true;
}

// The dialect and the character set, as given or as the list shows them;
// what was decided is said, with the option that gives it.
bool DecideForm(const ConvertOptions& options, const ListSurvey& survey, ListForm& form, ListEncoding& encoding) {
  ListDialect dialect = ListDialect::Native;
  std::vector<std::string> decided;
  if (options.From == "auto") {
    dialect = ChooseDialect(survey.Dialect);
    decided.push_back("the " + std::string(DialectName(dialect)) + " dialect (--from=" + DialectName(dialect) + ")");
  } else if (!DialectByName(options.From, dialect)) {
    Warn("no dialect " + options.From);
    return false;
  }
  if (options.Encoding == "auto") {
    encoding = ChooseEncoding(survey.Encoding);
    decided.push_back(encoding == ListEncoding::Utf8 ? "UTF-8 (--encoding=utf-8)" : "code page 437 (--encoding=cp437)");
  } else if (!EncodingByName(options.Encoding, encoding)) {
    Warn("no encoding " + options.Encoding);
    return false;
  }
  form = FormOf(dialect, survey.Dialect);
  // Asked for by name, the import's own form is read exactly as the import reads it.
  if (options.From == "native") form.DropCounters = false;
  if (!decided.empty()) Warn("the list reads as " + decided[0] + (decided.size() > 1 ? ", in " + decided[1] : ""));
  return true;
}

// One line of the list as code page 437 text, each replaced character named.
std::string LineText(Conversion& c, ListEncoding encoding, const TextFile& file, const CountedString& raw, int number) {
  bool cut = file.LineBytes > LineCapacity;
  if (cut) {
    Warn("line " + std::to_string(number) + " has " + std::to_string(file.LineBytes) +
         " characters; only the first 255 are read, as the import reads them");
    ++c.LeftOut;
  }
  std::vector<std::string> changes;
  std::string text = ListLineToCp437(encoding, raw.View(), cut, changes);
  for (const std::string& change : changes) Tell(number, change);
  if (!changes.empty()) ++c.Replaced;
  return text;
}

// The list replaced by its conversion, with DOS line ends as the BBS's own
// programs write them; only when no line of it would be lost.
int ReplaceList(const ConvertOptions& options, const Conversion& c, const std::string& converted) {
  if (c.LeftOut > 0) {
    Warn(options.File + " is left as it was: " + std::to_string(c.LeftOut) +
         " of its lines would be lost (convert it to standard output to see the result)");
    return ToolExitFindings;
  }
  // A read-only list is one the operator keeps from being written, whoever runs this.
  if (int err = OpensForWriting(CountedString(options.File))) {
    Warn("cannot write " + options.File + ": " + DosErrorMeaning(err) + "; it is left as it was");
    return ToolExitFindings;
  }
  std::string dos;
  for (char ch : converted) dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  if (int err = ReplaceHostFile(options.File, dos)) {
    Warn("cannot write " + options.File + ": " + DosErrorMeaning(DosWriteErrorFromErrno(err)) +
         "; it is left as it was");
    return ToolExitFindings;
  }
  Warn(options.File + " is rewritten in the import's form");
  return ToolExitOk;
}

}  // namespace

int RunConvert(const ConvertOptions& options) {
  if (!options.InPlace && StdoutIsFile(options.File)) {
    Warn("standard output is " + options.File +
         " itself, which the shell has emptied before zelk-files started: write to another file, or use --in-place");
    return ToolExitUsage;
  }
  ListSurvey survey;
  if (!SurveyList(options, survey)) return ToolExitUsage;
  Conversion c;
  ListEncoding encoding = ListEncoding::Cp437;
  if (!DecideForm(options, survey, c.Form, encoding)) return ToolExitUsage;
  ListDirectory directory = ReadListDirectory(options.File);
  c.Form.FilesThere = &directory.Files;
  std::string converted;
  if (options.InPlace) c.Collected = &converted;
  TextFile file;
  if (OpenList(options, file) != 0) return ToolExitUsage;
  int number = 0;
  while (!TextFileAtEnd(file)) {
    CountedString raw = ReadTextLine(file);
    ++number;
    std::string text = LineText(c, encoding, file, raw, number);
    TakeLine(c, number, ReadListLine(c.Form, text));
  }
  CloseTextFile(file);
  Finish(c);
  EmitFlush();
  int code = c.LeftOut == 0 && c.Replaced == 0 ? ToolExitOk : ToolExitFindings;
  if (options.InPlace && ReplaceList(options, c, converted) != ToolExitOk) code = ToolExitFindings;
  if (options.SetTimes && c.Dates.empty()) {
    Warn("--set-times: no entry of the list has a date column; no time set");
  } else if (options.SetTimes && SetListedTimes(directory, c.Dates) > 0) {
    code = ToolExitFindings;
  }
  return code;
}
