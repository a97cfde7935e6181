#include "bbsdata/archive_table.h"

#include "host/process/shell_text.h"
#include "util/name_match.h"

namespace {

// The member names an archiver is asked for, as two words.
constexpr std::string_view MemberNames = "FILE_ID.DIZ DESC.SDI";

}  // namespace

// In any letter case: on DOS every name was upper case, while the names
// of a collection kept on the host are often lower case (prog.zip).
int FindArchiver(const ArchiverTableRecord& table, const CountedString& extension) {
  int found = 0;
  for (int k = 1; k <= ArchiverTableRecord::EntryCount; ++k) {
    if (table.Active(k) && SameIgnoringCase(("." + table.Extension(k)).View(), extension.View())) found = k;
  }
  return found;
}

// The placeholders are replaced in one pass from left to right, and what
// is put in is never looked at again: an archive whose name holds "~AP"
// or a quote stays one quoted word. The line is not cut at 255 characters,
// which could cut a quoted word open.
std::string BuildExtractCommand(const ArchiverTableRecord& table, int k, const std::string& archiveWord,
                                const std::string& directoryWord) {
  CountedString command = table.ExtractCommand(k);  // the view below looks into it
  std::string_view pattern = command.View();
  std::string line;
  for (size_t i = 0; i < pattern.size(); ++i) {
    std::string_view rest = pattern.substr(i);
    if (rest.starts_with("~AF")) {
      line += archiveWord;
    } else if (rest.starts_with("~AI")) {
      line += MemberNames;
    } else if (rest.starts_with("~AP")) {
      line += directoryWord;
    } else {
      line += pattern[i];
      continue;
    }
    i += 2;  // the rest of the placeholder
  }
  return line + " > " + HostNullDevice;
}
