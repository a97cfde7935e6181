/*
 * Passes reads and closes on to the Try calls and ends the run on an error.
 */
#include "runerror/text_file.h"

#include "runerror/runtime_error.h"

namespace {

void EndRunOnReadError(const TextFile& file) {
  if (file.Error != 0) RuntimeError(file.Error, file.Input.DosName);
}

}  // namespace

bool TextFileAtEnd(TextFile& file) {
  bool atEnd = TryTextFileAtEnd(file);
  // The error is left in file.Error, so it is checked before the answer is used.
  EndRunOnReadError(file);
  return atEnd;
}

CountedString ReadTextLine(TextFile& file) {
  CountedString line = TryReadTextLine(file);
  EndRunOnReadError(file);
  return line;
}

void CloseTextFile(TextFile& file) {
  if (int err = TryCloseTextFile(file)) RuntimeError(err, file.Input.DosName);
}
