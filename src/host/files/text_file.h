// Text files read line by line: the FILES.BBS lists and the FILE_ID.DIZ /
// DESC.SDI descriptions. This is the program's one reader of text lines;
// use it for every text file read. Here a failed read is returned as a
// value; the forms the program reads with, which end the run on one, are
// in runerror/text_file.h:
//
//   TextFile list;
//   if (OpenTextFile(list, name) != 0) return;    // 0 or a DOS error number
//   while (!TextFileAtEnd(list)) {
//     CountedString line = ReadTextLine(list);    // without its line end
//     ...
//   }
//   CloseTextFile(list);
//
// Rules of a line:
// - a line ends at CR LF, at CR alone and at LF alone (lists written with
//   Linux tools end their lines with LF);
// - a Ctrl-Z (26) ends the file: TextFileAtEnd is true from there on, and a
//   line cut short by it ends before it;
// - a line longer than 255 characters keeps its first 255 and the rest of
//   it is skipped up to the line end;
// - every other byte, NUL included, is a character of the line;
// - the last line needs no line end; a line end at the very end of the
//   file makes no further empty line.
// Reading ahead never loses a line: a line is complete when ReadTextLine
// returns it, and the file is read in blocks, so memory stays small
// whatever the file holds. A read that fails ends the file there, and
// Error tells why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/files/input_file.h"
#include "util/counted_string.h"

struct TextFile {
  InputFile Input;
  std::unique_ptr<char[]> Buffer;
  size_t Pos = 0;               // next unread byte of Buffer
  size_t End = 0;               // bytes held in Buffer
  bool Ended = false;           // end of the file or a Ctrl-Z reached
  size_t LineBytes = 0;         // the length of the line last read before it was cut
  size_t ByteLimit = SIZE_MAX;  // how much of the file is read at most
  size_t BytesRead = 0;
  bool Cut = false;       // the file holds more than ByteLimit bytes
  int64_t LinesRead = 0;  // lines ReadTextLine returned: the number of the last one, from 1
  int Error = 0;          // the DOS error of the read that failed; the file ends there
};

// Opens a text file for reading: 0, or the DOS error number.
int OpenTextFile(TextFile& file, const CountedString& name);
// Reads a file that is already open for reading (one found another way
// than by its name); it is closed with the text file.
void AttachTextFile(TextFile& file, const InputFile& input);
// Reads text already in memory (a member taken out of an archive), under
// the same rules; cut tells that the text was longer than what is given.
void AttachTextBytes(TextFile& file, std::string_view bytes, bool cut);
// Reads no more than the first `bytes` bytes of the file: it ends there,
// and Cut tells that more was there. For texts of unknown origin.
void LimitTextFile(TextFile& file, size_t bytes);
// True at the end of the file, at a Ctrl-Z or after a failed read.
bool TryTextFileAtEnd(TextFile& file);
// The next line, without its line end; the empty text at the end. A read
// that fails leaves the line as far as it came, with Error set.
CountedString TryReadTextLine(TextFile& file);
// Closes the file if it is open: 0 or the DOS error.
int TryCloseTextFile(TextFile& file);
