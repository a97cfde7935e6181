/*
 * Turns DOS names into single shell words: a name is resolved to a host path, marked as a path and
 * put in single quotes. An empty result means that no usable path came out.
 */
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

std::string HostPathWord(std::string path, bool asDirectory) {
  // Without the prefix, a relative name such as -x.zip would reach the program as an option.
  if (!path.starts_with('/')) path = "./" + path;
  if (asDirectory && !path.ends_with('/')) path += '/';
  return ShellQuote(path);
}

std::string ShellPathWord(const CountedString& dosPath, bool asDirectory) {
  HostPathResult host = ResolveDosPath(dosPath);
  if (host.Error != 0 || host.Path.empty()) return {};
  return HostPathWord(host.Path, asDirectory);
}

std::string ArchiveShellWord(const CountedString& dosPath) {
  HostPathResult host = ResolveDosPath(dosPath);
  if (host.Error != 0 || host.Path.empty() || host.Path.find_first_of("[*?") != std::string::npos) return {};
  return HostPathWord(host.Path);
}
