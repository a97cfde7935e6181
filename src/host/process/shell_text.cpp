/*
 * Turns DOS paths into quoted words for a shell command line, and splits a simple command line
 * back into words so that it can be started without a shell. The path functions resolve the DOS
 * path, make the host path unmistakably a path, then quote it; an empty result means that no word
 * could be made. The splitter accepts a small subset of shell syntax and answers false for the
 * rest. No state is kept between calls.
 */
#include "host/process/shell_text.h"

#include <algorithm>
#include <iterator>

#include "host/names/dos_path.h"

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
  // A relative path that begins with '-' would be read as an option by the program, quoted or not:
  // -a.zip becomes './-a.zip'.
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
  // Quotes stop only the shell from expanding [, * and ?; the program still receives them and may
  // match them itself, so such a path gives no word.
  if (host.Error != 0 || host.Path.empty() || host.Path.find_first_of("[*?") != std::string::npos) return {};
  return HostPathWord(host.Path);
}

namespace {

// Characters that stand for themselves outside quotes wherever they are.
bool PlainCharacter(char ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  return std::string_view("_-./:=@%+,^").find(ch) != std::string_view::npos;
}

// Words the shell runs itself, or reads as syntax, when they come first.
constexpr std::string_view ShellOwnWords[] = {
    ".",      ":",        "alias",   "bg",    "break", "case", "cd",    "command", "continue", "do",
    "done",   "elif",     "else",    "esac",  "eval",  "exec", "exit",  "export",  "fg",       "fi",
    "for",    "function", "getopts", "hash",  "if",    "in",   "jobs",  "local",   "read",     "readonly",
    "return", "select",   "set",     "shift", "then",  "time", "times", "trap",    "type",     "ulimit",
    "umask",  "unalias",  "unset",   "until", "wait",  "while"};

// Reads one word from line at pos (at a non-blank); false on shell syntax.
bool ReadWord(std::string_view line, size_t& pos, std::string& word) {
  // Adjoining pieces join into one word, so what ShellQuote writes reads back whole: 'a'\''b'
  // gives a'b.
  word.clear();
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
    char ch = line[pos];
    if (ch == '\'') {
      size_t end = line.find('\'', pos + 1);
      if (end == std::string_view::npos) return false;
      word.append(line.substr(pos + 1, end - pos - 1));
      pos = end + 1;
    } else if (ch == '\\' && pos + 1 < line.size() && line[pos + 1] != '\n') {
      word += line[pos + 1];
      pos += 2;
    } else if (PlainCharacter(ch)) {
      word += ch;
      ++pos;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ShellOwnWord(const std::string& word) {
  return std::find(std::begin(ShellOwnWords), std::end(ShellOwnWords), word) != std::end(ShellOwnWords);
}

bool PlainCommandWords(std::string_view line, std::vector<std::string>& words, bool& toNull) {
  words.clear();
  toNull = false;
  constexpr std::string_view NullRedirection = " > /dev/null";
  // Only this exact ending is taken as a redirection; any other unquoted, unescaped '>' makes
  // ReadWord fail.
  if (line.ends_with(NullRedirection)) {
    line.remove_suffix(NullRedirection.size());
    toNull = true;
  }
  size_t pos = 0;
  for (;;) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos == line.size()) break;
    std::string word;
    if (!ReadWord(line, pos, word)) return false;
    words.push_back(std::move(word));
  }
  // Compared after quotes are removed, so 'cd' in quotes is refused too. On false, words and
  // toNull may already be filled.
  if (words.empty() || words[0].empty() || ShellOwnWord(words[0])) return false;
  // NAME=value before the program would set a variable for it.
  return words[0].find('=') == std::string::npos;
}
