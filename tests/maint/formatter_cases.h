// The worked examples of the description formatter, shared by its unit
// test (every row) and the end-to-end run of /F (a few rows, for the wiring),
// and the random lines its comparisons run on.
#pragma once

#include <random>
#include <string>
#include <vector>

struct FormatCase {
  std::string Input;
  std::string Expected;
  const char* Shows;
};

inline const std::vector<FormatCase>& FormatterReferenceExamples() {
  static const std::vector<FormatCase> examples = {
      {"HELLO WORLD", "Hello World", "casing pass"},
      {"DON'T STOP", "Don't Stop", "the apostrophe inside a word is no delimiter"},
      {"a 'tis test", "A 'Tis Test", "blank plus apostrophe capitalises the next letter"},
      {"OK. THIS IS IT", "Ok. This Is It", "OK is not a kept word"},
      {"Converts gif to jpg", "Converts GIF To JPG", "second-group words"},
      {"v1.0 of the bbs door", "v1.0 Of The BBS Door", "version rule; BBS"},
      {"upload to bbses", "Upload To BBSes", "BBS has no whole-word flag"},
      {"cdrom", "Cdrom", "CD needs a word end"},
      {".zip files", ".ZIP Files", "extension rule on a stand-alone dot"},
      {"readme.txt", "Readme.Txt", "a dot after a letter is no word start, TXT no kept word"},
      {"file.exe", "File.EXE", "the letters after the dot start a word"},
      {"a .ZIP and .arjfile", "A .ZIP And .Arjfile", "the extension needs a word end"},
      {"zip(new) pkzip 2.04g", "ZIP(NEW) PKZIP 2.04g", "a tag on the delimiter after a word"},
      {"new! great utility", "NEW! Great Utility", "new tags in capitals, never removed"},
      {"ms-dos6.22 (NEW)", "MS-DOS6.22 (NEW)", "MS-DOS without word end"},
      {"the pc-board door", "The PC-Board Door", "a hyphen ends a whole word"},
      {"ks door", "KS Door", "two-letter kept word"},
      {"386SX", "386sx", "letters after digits are lower-cased"},
      {"upload v", "Upload V", "a final V with no next character stays"},
      {"o'neil's tools  ", "O'neil's Tools", "trailing blanks removed"},
  };
  return examples;
}

// Lines built from pieces that sit near the rules' edges: kept words and
// parts of them, delimiters of every kind, versions, extensions, address
// marks and bytes above 127, in both cases; at most mostPieces of them.
inline std::string RandomFormatterLine(std::mt19937& random, int mostPieces) {
  static const std::vector<std::string> pieces = {
      "zip",  "ZIP",   "bbs",   "cd",    "cd-rom", "ms-dos", "os/2", "d/l",   "file_id.diz", "gif",  "jpeg", "s3m",
      "new!", "(new)", "[new]", "*new*", "<new>",  "<asp>",  "pc",   "pcx",   "com",         "comm", "v",    "v2",
      "V1.0", ".txt",  ".ZIP",  ".ab",   "x",      "Word",   "door", "386sx", " ",           " ",    " ",    "  ",
      "'",    " '",    ",",     ".",     "-",      "_",      ":",    "/",     "\\",          "(",    ")",    "[",
      "]",    "{",     "<",     ">",     "&",      "\"",     "*",    "!",     "@",           "://",  "www.", "WWW.",
      "http", "mail",  "a@b",   "\x82",  "\xE1",   "1",      "9",    "e",     "s",           "w",    "ra",   "mod"};
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, mostPieces);
  std::string line;
  for (int n = count(random); n > 0; --n) line += pieces[pick(random)];
  if (line.size() > 255) line.resize(255);
  return line;
}
