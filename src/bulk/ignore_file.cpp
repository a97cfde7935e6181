/*
 * Reads an ignore file line by line and appends its patterns to the caller's list, which is not
 * cleared first.
 */
#include "bulk/ignore_file.h"

#include "host/io/dos_error.h"
#include "runerror/text_file.h"
#include "util/text.h"

bool ReadIgnorePatterns(const std::string& path, std::vector<std::string>& patterns, std::string& error) {
  TextFile file;
  if (int err = OpenTextFile(file, CountedString(path))) {
    error = "cannot read the ignore file " + path + ": " + DosErrorMeaning(err);
    return false;
  }
  while (!TextFileAtEnd(file)) {
    // Trailing blanks go first, so a line of blanks counts as empty.
    CountedString line = TrimTrailing(ReadTextLine(file), ' ');
    if (!line.Empty() && line.At(1) != '#') patterns.push_back(line.Str());
  }
  CloseTextFile(file);
  return true;
}
