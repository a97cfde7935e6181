#include "screen/console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "host/process/exit_chain.h"
#include "host/process/system.h"
#include "host/process/terminal.h"
#include "screen/terminal_view.h"
#include "util/text.h"

// The screen is the process's one terminal, as the console of DOS was: its
// cells, cursor, attribute and saved copy are kept here alone, reached only
// through the functions of console.h.
namespace {

constexpr int RowBytes = ScreenColumns * 2;  // 160
constexpr uint8_t StartAttribute = 0x07;     // light grey on black
constexpr uint64_t DrawIntervalMillis = 33;  // about 30 drawings a second
constexpr const char* HideCursor = "\x1b[?25l";
constexpr const char* ShowCursor = "\x1b[?25h";

// The screen, its cursor and the terminal view of it.
struct ConsoleState {
  uint8_t Cells[ScreenCellBytes];
  int Column = 1;
  int Row = 1;
  uint8_t Attribute = StartAttribute;         // given to every character written and cell cleared
  bool OnTerminal = false;                    // standard output is a terminal: draw on it
  CellColours Colours = CellColours::Colour;  // NO_COLOR: drawn without colour
  bool CursorHidden = false;                  // as the program asked
  bool ShownValid = false;                    // Shown holds what the terminal shows
  bool TerminalCleared = false;               // the terminal was cleared before the first drawing
  bool Finished = false;
  bool Broken = false;  // ended by Ctrl-Break
  uint64_t LastDraw = 0;
  uint64_t Changes = 0;  // outputs and attribute changes so far (ScreenChanges)
  uint8_t Shown[ScreenCellBytes];
};

void BlankCells(uint8_t* cells, int count, uint8_t attribute) {
  for (int i = 0; i < count; ++i) {
    cells[i * 2] = 0x20;
    cells[i * 2 + 1] = attribute;
  }
}

// Blank from the start, so that a process ending before InitConsole still
// shows and dumps a proper screen.
ConsoleState Console = [] {
  ConsoleState state;
  BlankCells(state.Cells, ScreenColumns * ScreenRows, StartAttribute);
  return state;
}();

// Where SaveScreen keeps the cells, with room for a cursor after them;
// none until ReserveScreenSave.
std::unique_ptr<uint8_t[]> SaveArea;

// Warnings held back while the screen is drawn on the terminal.
std::vector<std::string> HeldWarnings;

// The final screen is drawn by the first exit hook, which runs after every
// hook added later, also when the process ends before InitConsole.
[[maybe_unused]] const bool FinishHooked = AddExitHook(FinishConsole);

void ResetState() {
  bool onTerminal = Console.OnTerminal;
  CellColours colours = Console.Colours;
  uint64_t changes = Console.Changes;
  Console = ConsoleState{};
  Console.OnTerminal = onTerminal;
  Console.Colours = colours;
  Console.Changes = changes + 1;  // a reset is a change too
  BlankCells(Console.Cells, ScreenColumns * ScreenRows, StartAttribute);
}

void ScrollUp() {
  std::memmove(Console.Cells, Console.Cells + RowBytes, ScreenCellBytes - RowBytes);
  BlankCells(Console.Cells + ScreenCellBytes - RowBytes, ScreenColumns, Console.Attribute);
}

void LineFeed() {
  if (Console.Row < ScreenRows) {
    ++Console.Row;
  } else {
    ScrollUp();
  }
}

// One character as the BIOS teletype writes it, without the Ctrl-Break check
// or drawing, so that a whole text costs only memory stores.
inline void PutChar(uint8_t ch) {
  switch (ch) {
    case '\r':
      Console.Column = 1;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      if (Console.Column > 1) --Console.Column;
      return;
    case '\a':
      if (Console.OnTerminal) WriteStdout("\a");
      return;
    default:
      break;
  }
  uint8_t* cell = Console.Cells + (Console.Row - 1) * RowBytes + (Console.Column - 1) * 2;
  cell[0] = ch;
  cell[1] = Console.Attribute;
  if (++Console.Column > ScreenColumns) {
    Console.Column = 1;
    LineFeed();
  }
}

// The characters that WriteColour stores in a cell as they are: all but
// the "|" that may start a colour code and those that PutChar acts on.
constexpr std::array<bool, 256> StoredCharacters = [] {
  std::array<bool, 256> stored{};
  stored.fill(true);
  for (uint8_t ch : {'|', '\r', '\n', '\b', '\a'}) stored[ch] = false;
  return stored;
}();

bool StoredAsIs(std::string_view text) {
  for (char ch : text) {
    if (!StoredCharacters[static_cast<uint8_t>(ch)]) return false;
  }
  return true;
}

// What PutChar does with each character of a text that it only stores and
// that ends before the row's last cell, so that the cursor stays on the row.
void StoreInRow(std::string_view text) {
  uint8_t* cell = Console.Cells + (Console.Row - 1) * RowBytes + (Console.Column - 1) * 2;
  uint8_t attribute = Console.Attribute;
  for (char ch : text) {
    *cell++ = static_cast<uint8_t>(ch);
    *cell++ = attribute;
  }
  Console.Column += static_cast<int>(text.size());
}

// Sends the changed cells and the cursor to the terminal in one write.
void DrawView() {
  std::string out = HideCursor;  // the cursor would flicker across the drawing
  if (!Console.TerminalCleared) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    Console.TerminalCleared = true;
  }
  out += RenderChangedCells(Console.Cells, Console.ShownValid ? Console.Shown : nullptr, Console.Colours);
  out += AnsiCursorTo(Console.Column, Console.Row);
  if (!Console.CursorHidden) out += ShowCursor;
  WriteStdout(out);
  std::memcpy(Console.Shown, Console.Cells, ScreenCellBytes);
  Console.ShownValid = true;
  Console.LastDraw = MonotonicMillis();
}

// Called once after every output operation: draws when the last drawing is
// old enough. Off a terminal it costs nothing, not even a look at the clock.
inline void AfterOutput() {
  ++Console.Changes;
  if (!Console.OnTerminal) return;
  if (MonotonicMillis() - Console.LastDraw >= DrawIntervalMillis) DrawView();
}

// A Ctrl-Break is acted on at the next console output: "^C", a line break,
// exit code 255. Once the process is ending it is left alone, so that the
// exit path cannot be cut short or entered twice.
inline void CheckBreak() {
  if (!BreakPending() || ExitInProgress()) return;
  int exitCode = TakeBreak();
  if (exitCode == CtrlBreakExitCode) {
    for (uint8_t ch : {'^', 'C', '\r', '\n'}) PutChar(ch);
  }
  Console.Broken = true;
  EndProgram(exitCode);
}

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// A terminal smaller than the screen would show it torn and scrolled: the
// run then goes on as with standard output no terminal, and says so.
bool TerminalHoldsScreen() {
  int columns = 0, rows = 0;
  if (!TerminalSize(columns, rows) || (columns >= ScreenColumns && rows >= ScreenRows)) return true;
  WriteStderr(ProgramName() + ": the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
              ", smaller than the " + std::to_string(ScreenColumns) + "x" + std::to_string(ScreenRows) +
              " screen: nothing is drawn, the final screen is written as text at the end\n");
  return false;
}

}  // namespace

// Two decimal digits, by far the common case, are read directly; anything
// else goes through TextToInt, which gives the same value for two digits.
int32_t ColourCodeAt(const CountedString& text, int pos) {
  uint8_t first = text.At(pos + 1);
  uint8_t second = text.At(pos + 2);
  if (IsDigit(first) && IsDigit(second)) return (first - '0') * 10 + (second - '0');
  return TextToInt(text.Sub(pos + 1, 2));
}

bool ApplyColourCode(int32_t code, uint8_t& attribute) {
  if (code <= 0) return false;
  if (code <= 15) {
    attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
  } else if (code <= 31) {
    // 16-31: background and blink bit; 24-31 blink.
    attribute = static_cast<uint8_t>(((code - 16) << 4) | (attribute & 0x0F));
  }
  return true;  // 32 and above are codes that change nothing
}

void InitConsole() {
  Console.OnTerminal = StdoutIsTerminal() && TerminalHoldsScreen();
  // NO_COLOR set to anything but the empty text asks for no colours.
  Console.Colours = GetEnvironment("NO_COLOR").Empty() ? CellColours::Colour : CellColours::Monochrome;
  ResetState();
  InstallBreakHandler();
}

void ClearScreen() {
  CheckBreak();
  BlankCells(Console.Cells, ScreenColumns * ScreenRows, Console.Attribute);
  Console.Column = 1;
  Console.Row = 1;
  AfterOutput();
}

void GotoXY(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Console.Column = column;
  Console.Row = row;
}

int WhereX() { return Console.Column; }

int WhereY() { return Console.Row; }

void WriteChar(uint8_t ch) {
  CheckBreak();
  PutChar(ch);
  AfterOutput();
}

void WriteColour(const CountedString& text) {
  CheckBreak();
  if (text.Empty()) return;
  int length = text.Size();
  int pos = 1;
  while (pos <= length) {
    uint8_t ch = static_cast<uint8_t>(text.Chars[pos - 1]);
    if (ch == '|' && ApplyColourCode(ColourCodeAt(text, pos), Console.Attribute)) {
      pos += 3;  // the "|" and its two characters are not shown
      continue;
    }
    PutChar(ch);
    ++pos;
  }
  AfterOutput();
}

void WriteColourAt(uint8_t column, uint8_t row, const CountedString& text) {
  GotoXY(column, row);
  WriteColour(text);
}

bool WriteInColourAt(uint8_t column, uint8_t row, uint8_t code, std::string_view text) {
  GotoXY(column, row);
  // A text that may hold a code, acts on the cursor or reaches the row's end
  // goes the general way (which also cuts "|NN" and a long text to 255).
  if (!StoredAsIs(text) || Console.Column + static_cast<int>(text.size()) > ScreenColumns) {
    char prefix[] = {'|', static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
    WriteColour(CountedString(std::string_view(prefix, 3)) + CountedString(text));
    return false;
  }
  CheckBreak();
  ApplyColourCode(code, Console.Attribute);
  StoreInRow(text);
  AfterOutput();
  return true;
}

void ShowScreenImage(const ScreenImage& image) {
  CheckBreak();
  size_t bytes = std::min<size_t>(image.Cells.size(), ScreenCellBytes);
  std::memcpy(Console.Cells, image.Cells.data(), bytes);
  AfterOutput();
}

uint8_t TextAttribute() { return Console.Attribute; }

void SetTextAttribute(uint8_t attribute) {
  Console.Attribute = attribute;
  ++Console.Changes;
}

uint64_t ScreenChanges() { return Console.Changes; }

bool ReserveScreenSave() {
  if (!SaveArea) SaveArea.reset(new (std::nothrow) uint8_t[ScreenSaveBytes]);
  return SaveArea != nullptr;
}

void ReleaseScreenSave() { SaveArea.reset(); }

uint8_t* ScreenSaveArea() { return SaveArea.get(); }

void SaveScreen() {
  if (!SaveArea) return;
  std::memcpy(SaveArea.get(), Console.Cells, ScreenCellBytes);
}

void RestoreScreen() {
  if (!SaveArea) return;
  CheckBreak();
  std::memcpy(Console.Cells, SaveArea.get(), ScreenCellBytes);
  AfterOutput();
}

void SetCursorHidden(bool hidden) { Console.CursorHidden = hidden; }

void FlushScreen() {
  CheckBreak();
  if (!Console.OnTerminal) return;
  DrawView();
  // A child program may write to the terminal before the next drawing, so
  // that one redraws every cell.
  Console.ShownValid = false;
}

void FinishConsole() {
  if (Console.Finished) return;
  Console.Finished = true;
  if (Console.OnTerminal) {
    Console.CursorHidden = false;  // the cursor is always given back
    DrawView();
    // A run stopped in the middle of its screen leaves the shell's prompt
    // below that screen, not across it.
    if (Console.Broken) WriteStdout(AnsiCursorTo(1, ScreenRows) + "\r\n");
    for (const std::string& line : HeldWarnings) WriteStderr(line);
  } else {
    WriteStdout(RenderPlainText(Console.Cells));
  }
  std::string dumpPath = ScreenDumpPath();
  if (!dumpPath.empty()) {
    std::vector<uint8_t> dump = ScreenDump();
    WriteHostFile(dumpPath, dump.data(), dump.size());
  }
}

void WarnOnStderr(const std::string& line) {
  std::string text = ProgramName() + ": warning: " + line + "\n";
  if (Console.OnTerminal && !Console.Finished && StderrIsTerminal()) {
    HeldWarnings.push_back(text);
  } else {
    WriteStderr(text);
  }
}

const uint8_t* ScreenCells() { return Console.Cells; }

std::vector<uint8_t> ScreenDump() {
  std::vector<uint8_t> dump(Console.Cells, Console.Cells + ScreenCellBytes);
  dump.push_back(static_cast<uint8_t>(Console.Column));
  dump.push_back(static_cast<uint8_t>(Console.Row));
  return dump;
}

void ResetConsoleForTests() {
  Console.OnTerminal = false;
  ResetState();
  ClearBreakPending();
}
