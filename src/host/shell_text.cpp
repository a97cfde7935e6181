#include "host/shell_text.h"

#include "host/dos_path.h"

std::string ShellQuote(std::string_view text) {
  std::string word = "'";
  for (char ch : text) {
    if (ch == '\'') {
      word += "'\\''";  // close the quotes, an escaped quote, open them again
    } else {
      word += ch;
    }
  }
  word += '\'';
  return word;
}

// A path that does not resolve (no such drive or directory) is given as
// its DOS text with the separators turned; the archiver then finds nothing.
std::string ShellPathWord(const CountedString& dosPath, bool asDirectory) {
  HostPathResult host = ResolveDosPath(dosPath);
  std::string path = host.Path;
  if (host.Error != 0 || path.empty()) {
    path = dosPath.Str();
    for (char& ch : path) {
      if (ch == '\\') ch = '/';
    }
  }
  if (!path.starts_with('/')) path = "./" + path;
  if (asDirectory && !path.ends_with('/')) path += '/';
  return ShellQuote(path);
}
