#include "host/files/text_file.h"

#include <algorithm>

namespace {

// Reads into bytes; a failure ends the file and is kept in Error.
size_t ReadBytes(TextFile& file, char* bytes, size_t count) {
  size_t got = 0;
  if (file.Error == 0) file.Error = TryReadInputBytes(file.Input, bytes, count, got);
  return file.Error == 0 ? got : 0;
}

constexpr size_t BlockBytes = 16384;
constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;

// Makes at least one unread byte available; false at the end of the file.
bool Fill(TextFile& file) {
  if (file.Pos < file.End) return true;
  if (file.Ended) return false;
  file.Pos = file.End = 0;
  size_t room = file.ByteLimit - file.BytesRead;
  if (room == 0) {
    // One byte more tells whether the limit cut anything off.
    char probe;
    file.Cut = ReadBytes(file, &probe, 1) > 0;
    file.Ended = true;
    return false;
  }
  file.End = ReadBytes(file, file.Buffer.get(), std::min(room, BlockBytes));
  file.BytesRead += file.End;
  if (file.End == 0) file.Ended = true;
  return file.End > 0;
}

// The next byte without taking it, or -1 at the end of the file.
int Peek(TextFile& file) {
  if (!Fill(file)) return -1;
  return static_cast<unsigned char>(file.Buffer[file.Pos]);
}

}  // namespace

int OpenTextFile(TextFile& file, const CountedString& name) {
  TryCloseTextFile(file);
  InputFile input;
  if (int err = OpenInputFile(input, name)) return err;
  AttachTextFile(file, input);
  return 0;
}

void AttachTextFile(TextFile& file, const InputFile& input) {
  TryCloseTextFile(file);
  file.Input = input;
  if (!file.Buffer) file.Buffer = std::make_unique<char[]>(BlockBytes);
  file.Pos = file.End = 0;
  file.Ended = false;
  file.ByteLimit = SIZE_MAX;
  file.BytesRead = 0;
  file.Cut = false;
  file.LinesRead = 0;
  file.Error = 0;
}

// The whole text is the one block: nothing is read after it.
void AttachTextBytes(TextFile& file, std::string_view bytes, bool cut) {
  TryCloseTextFile(file);
  file.Input = InputFile{};
  file.Buffer = std::make_unique<char[]>(std::max<size_t>(bytes.size(), 1));
  std::copy(bytes.begin(), bytes.end(), file.Buffer.get());
  file.Pos = 0;
  file.End = bytes.size();
  file.Ended = true;
  file.ByteLimit = bytes.size();
  file.BytesRead = bytes.size();
  file.Cut = cut;
  file.Error = 0;
}

void LimitTextFile(TextFile& file, size_t bytes) { file.ByteLimit = bytes; }

bool TryTextFileAtEnd(TextFile& file) {
  int ch = Peek(file);
  if (ch == CtrlZ) file.Ended = true;  // nothing after it is ever read
  return ch < 0 || ch == CtrlZ;
}

CountedString TryReadTextLine(TextFile& file) {
  CountedString line;
  file.LineBytes = 0;
  if (Fill(file)) ++file.LinesRead;
  while (Fill(file)) {
    // Scan the block for the line end; the characters up to it are taken
    // in one piece, cut at the line's capacity.
    const char* start = file.Buffer.get() + file.Pos;
    const char* stop = file.Buffer.get() + file.End;
    const char* p = start;
    while (p < stop && *p != CarriageReturn && *p != LineFeed && *p != CtrlZ) ++p;
    line.Append(std::string_view(start, size_t(p - start)));
    file.LineBytes += size_t(p - start);
    file.Pos += size_t(p - start);
    if (p == stop) continue;
    if (*p == CtrlZ) {
      file.Ended = true;
      return line;
    }
    ++file.Pos;
    if (*p == CarriageReturn && Peek(file) == LineFeed) ++file.Pos;
    return line;
  }
  return line;
}

int TryCloseTextFile(TextFile& file) {
  file.Pos = file.End = 0;
  file.Ended = true;
  return TryCloseInputFile(file.Input);
}
