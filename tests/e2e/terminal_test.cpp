// The program on a real terminal: run inside tmux at 80 x 25, the pane is
// captured with its colours and compared cell by cell with the screen dump
// of the same run. Archivers that wait for the test hold the run while the
// status screen is up; they scribble on the terminal before they end, so
// that the screen the program restores afterwards is seen too. Without tmux
// the tests are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/process/terminal.h"
#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

namespace fs = std::filesystem;

// One cell as the terminal shows it: the character as UTF-8, the SGR
// colours (0-15 foreground, 0-7 background, -1 the terminal's default) and
// blink.
struct PaneCell {
  std::string Char = " ";
  int Foreground = -1;
  int Background = -1;
  bool Blink = false;
};
using Pane = std::vector<std::vector<PaneCell>>;  // 25 rows of 80 cells

constexpr int Columns = 80;
constexpr int Rows = 25;

// ANSI colour numbers 0-7 in PC order: ANSI has red at 1 and blue at 4.
constexpr int PcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct SgrState {
  int Foreground = -1;
  int Background = -1;
  bool Blink = false;
};

void ApplySgr(SgrState& state, const std::vector<int>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    int c = codes[i];
    if (c == 0) state = SgrState{};
    else if (c == 5) state.Blink = true;
    else if (c == 25) state.Blink = false;
    else if (c >= 30 && c <= 37) state.Foreground = PcColour[c - 30];
    else if (c == 39) state.Foreground = -1;
    else if (c >= 40 && c <= 47) state.Background = PcColour[c - 40];
    else if (c == 49) state.Background = -1;
    else if (c >= 90 && c <= 97) state.Foreground = 8 + PcColour[c - 90];
    else if (c >= 100 && c <= 107) state.Background = 8 + PcColour[c - 100];
    else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      int n = codes[i + 2];
      int pc = n < 8 ? PcColour[n] : n < 16 ? 8 + PcColour[n - 8] : -2;
      (c == 38 ? state.Foreground : state.Background) = pc;
      i += 2;
    }
  }
}

// The text of "capture-pane -p -e -N": one line per row, SGR sequences
// where the colours change (their state runs on from line to line).
Pane ParsePane(const std::string& text) {
  Pane pane(Rows, std::vector<PaneCell>(Columns));
  SgrState state;
  int row = 0, column = 0;
  for (size_t i = 0; i < text.size() && row < Rows;) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      std::vector<int> codes{0};
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';')) {
        if (text[end] == ';') codes.push_back(0);
        else codes.back() = codes.back() * 10 + (text[end] - '0');
        ++end;
      }
      if (end < text.size() && text[end] == 'm') ApplySgr(state, codes);
      i = end + 1;
      continue;
    }
    if (ch == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    size_t length = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
    if (column < Columns) {
      pane[row][column] = PaneCell{text.substr(i, length), state.Foreground, state.Background, state.Blink};
    }
    ++column;
    i += length;
  }
  return pane;
}

// What a dump's cell must look like on the terminal. A blank shows only
// its background.
std::string CompareWithDump(const Pane& pane, const std::vector<uint8_t>& dump) {
  if (dump.size() != 4002) return "no screen dump";
  std::string differences;
  int count = 0;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      uint8_t ch = CellChar(dump, column, row);
      uint8_t attribute = CellAttr(dump, column, row);
      const PaneCell& cell = pane[row - 1][column - 1];
      std::string expected(Cp437ToUtf8(ch));
      bool blank = ch == ' ' || ch == 0;
      bool same = cell.Char == (blank ? " " : expected) && cell.Background == ((attribute >> 4) & 7) &&
                  (blank || (cell.Foreground == (attribute & 15) && cell.Blink == ((attribute & 0x80) != 0)));
      if (!same && ++count <= 5) {
        differences += "row " + std::to_string(row) + " column " + std::to_string(column) + ": pane '" + cell.Char +
                       "' fg " + std::to_string(cell.Foreground) + " bg " + std::to_string(cell.Background) +
                       ", dump '" + expected + "' attribute " + std::to_string(attribute) + "\n";
      }
    }
  }
  if (count > 5) differences += std::to_string(count - 5) + " more\n";
  return differences;
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

bool WaitFor(const std::string& path, int seconds = 30) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A tmux server of the test's own, one window (80 x 25 unless asked
// otherwise) running the program through a script that keeps the pane
// open when the program has ended.
struct TmuxRun {
  std::string Socket;
  std::string Directory;
  std::string SocketPath;

  TmuxRun(const TestBbs& bbs, const std::string& zelk, const std::vector<std::string>& args, const std::string& name,
          int columns = Columns, int rows = Rows)
      : Socket("zelk-test-" + std::to_string(::getpid()) + "-" + name), Directory(bbs.Root) {
    // Ctrl-C must reach the program only: the script that runs it goes on.
    std::string script = "trap : INT\ncd " + Quoted(bbs.Root) +
                         "\nexport LANG=C.UTF-8 TZ=UTC ZELK_DRIVE_C=" + Quoted(bbs.Root) +
                         " KESTRAND='C:\\BBS' ZELK_SCREEN_DUMP=" + Quoted(bbs.Host(".dump")) +
                         " HOLD_DIR=" + Quoted(bbs.Root) + "\n" + Quoted(zelk);
    for (const std::string& a : args) script += " " + Quoted(a);
    script += "\necho $? >" + Quoted(bbs.Host(".rc")) + "\nexec sleep 600\n";
    WriteBytes(bbs.Host(".run.sh"), script);
    Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s t " +
         Quoted("sh " + bbs.Host(".run.sh")));
    Tmux("set-option -g status off");
    SocketPath = Tmux("display-message -p '#{socket_path}'");
    while (!SocketPath.empty() && SocketPath.back() == '\n') SocketPath.pop_back();
  }
  // The server leaves its socket behind when it is killed.
  ~TmuxRun() {
    Tmux("kill-server");
    if (!SocketPath.empty()) ::unlink(SocketPath.c_str());
  }

  std::string Tmux(const std::string& arguments) const {
    return Shell("LANG=C.UTF-8 tmux -u -L " + Socket + " " + arguments + " 2>/dev/null");
  }

  // The pane once tmux has taken in everything written to it: the same
  // capture twice in a row, some time apart. scrolled lines the pane has
  // scrolled up out of view come first.
  Pane Capture(int scrolled = 0) const {
    std::string range =
        scrolled == 0 ? "" : " -S -" + std::to_string(scrolled) + " -E " + std::to_string(Rows - 1 - scrolled);
    std::string last;
    for (int tries = 0; tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string now = Tmux("capture-pane -p -e -N -t t" + range);
      if (now == last && !now.empty()) break;
      last = now;
    }
    return ParsePane(last);
  }

  std::pair<int, int> Cursor() const {
    std::string text = Tmux("display-message -p -t t '#{cursor_x} #{cursor_y}'");
    int x = -1, y = -1;
    std::sscanf(text.c_str(), "%d %d", &x, &y);
    return {x + 1, y + 1};
  }

  void Release(const std::string& archive) const { WriteBytes(Directory + "/go." + archive, ""); }
  bool Held(const std::string& archive) const { return WaitFor(Directory + "/held." + archive); }
  bool Ended() const { return WaitFor(Directory + "/.rc"); }
  int ExitCode() const { return std::stoi(ReadBytes(Directory + "/.rc")); }
  std::vector<uint8_t> Dump() const {
    std::string bytes = ReadBytes(Directory + "/.dump");
    return {bytes.begin(), bytes.end()};
  }
};

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// An area of two archives whose archiver waits for the test and then
// scribbles over the terminal. The program is a copy in the BBS's tree, so
// that its extraction directory beside it belongs to this test.
std::string WriteHeldBbs(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{"|11Held |14area", "HELD", "C:\\FILES\\", "C:\\BBS\\", 0}});
  WriteBytes(bbs.Host("hold.sh"),
             "name=$(basename \"$1\")\n"
             ": >\"$HOLD_DIR/held.$name\"\n"
             "while [ ! -e \"$HOLD_DIR/go.$name\" ]; do sleep 0.01; done\n"
             "printf '\\033[0m\\033[2J\\033[Hthe archiver wrote over the screen\\n' >/dev/tty\n");
  WriteArchiveDat(bbs, {{"ZIP", "sh " + bbs.Host("hold.sh") + " ~AF"}});
  WriteRecords(bbs.Host("BBS/HELD.FB"),
               std::vector<FileRecord>{MakeFileRecord(BlankFilled("FIRST.ZIP"), "first archive"),
                                       MakeFileRecord(BlankFilled("SECOND.ZIP"), "second archive")});
  WriteRecords(bbs.Host("BBS/HELD.FBE"), std::vector<ExtDescRecord>{});
  WriteBytes(bbs.Host("FILES/first.zip"), "not really an archive");
  WriteBytes(bbs.Host("FILES/second.zip"), "not really an archive");
  std::string zelk = bbs.Host("bin/zelk");
  fs::create_directories(bbs.Host("bin"));
  fs::copy_file(ZELK_BINARY, zelk);
  return zelk;
}

// Ctrl-C while an archiver holds the run: the program ends at its next
// output after the archiver with "^C" at the cursor, and its dump is the
// screen the terminal showed while the run was held, plus those two cells.
std::string DifferencesBesideBreak(Pane held, const std::vector<uint8_t>& dump) {
  if (dump.size() != 4002) return "no screen dump";
  int row = dump[4001] - 1;  // "^C" ends with a line break: it stands on the row above
  for (int column = 1; column < Columns; ++column) {
    if (CellChar(dump, column, row) == '^' && CellChar(dump, column + 1, row) == 'C') {
      for (int c : {column, column + 1}) {
        held[row - 1][c - 1] = PaneCell{std::string(1, static_cast<char>(CellChar(dump, c, row))),
                                        CellAttr(dump, c, row) & 15, (CellAttr(dump, c, row) >> 4) & 7, false};
      }
      return CompareWithDump(held, dump);
    }
  }
  return "no ^C on row " + std::to_string(row) + " of the dump";
}

TEST(RealTerminal, ClosingReportMatchesTheDump) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TestBbs bbs;
  std::string zelk = WriteHeldBbs(bbs);
  // The run report, which follows the final screen on the terminal, is
  // left out: the screen alone is compared with the dump.
  TmuxRun run(bbs, zelk, {"/D", "/F", "--quiet"}, "report");
  ASSERT_TRUE(run.Held("first.zip"));
  run.Release("first.zip");
  ASSERT_TRUE(run.Held("second.zip"));
  run.Release("second.zip");
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0);
  Pane pane = run.Capture();
  std::vector<uint8_t> dump = run.Dump();
  EXPECT_EQ(CompareWithDump(pane, dump), "");
  // The banner's block characters as their Unicode forms.
  EXPECT_EQ(pane[0][0].Char, "\u2584");  // lower half block
  EXPECT_EQ(pane[1][0].Char, "\u2588");  // full block
  EXPECT_EQ(pane[2][0].Char, "\u2593");  // dark shade
  EXPECT_EQ(pane[3][0].Char, "\u2592");  // medium shade
  EXPECT_EQ(pane[4][0].Char, "\u2580");  // upper half block
  // The archiver's scribble is gone and the cursor is given back where the
  // program left it.
  EXPECT_EQ(pane[0][1].Char, "\u2584");
  ASSERT_EQ(dump.size(), 4002u);
  EXPECT_EQ(run.Cursor(), std::make_pair(int(dump[4000]), int(dump[4001])));
}

// The status screen while the first archiver holds the run, and the screen
// restored after it, while the second one holds it: each compared with the
// dump of a run stopped there with Ctrl-C.
TEST(RealTerminal, StatusScreenAndRestoredScreenMatchTheDump) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  for (const char* stopAt : {"first.zip", "second.zip"}) {
    SCOPED_TRACE(stopAt);
    TestBbs bbs;
    std::string zelk = WriteHeldBbs(bbs);
    TmuxRun run(bbs, zelk, {"/D", "/F", "/S", "--quiet"}, stopAt[0] == 'f' ? "first" : "second");
    if (stopAt[0] == 's') {
      ASSERT_TRUE(run.Held("first.zip"));
      run.Release("first.zip");
    }
    ASSERT_TRUE(run.Held(stopAt));
    Pane held = run.Capture();
    // The status screen is up: the banner's dark shade, the area's name
    // without its colour codes, the option marks of /F and /S.
    EXPECT_EQ(held[1][0].Char, "\u2593");
    EXPECT_EQ(held[16][10].Char, "H");
    EXPECT_EQ(held[9][77].Char, "\u25A0");
    EXPECT_EQ(held[10][22].Char, "\u25A0");
    EXPECT_NE(held[0][0].Char, "t");  // no scribble of an earlier archiver
    run.Tmux("send-keys -t t C-c");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Release(stopAt);
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.ExitCode(), 255);
    std::vector<uint8_t> dump = run.Dump();
    EXPECT_EQ(DifferencesBesideBreak(held, dump), "");
    // After Ctrl-C the terminal shows the dump exactly, with the cursor
    // on the line below it (the screen has scrolled up by that line).
    EXPECT_EQ(CompareWithDump(run.Capture(1), dump), "");
    EXPECT_EQ(run.Cursor(), std::make_pair(1, Rows));
    EXPECT_EQ(run.Capture()[Rows - 1][0].Char, " ");
  }
}

// A terminal smaller than the screen is not drawn on: one line on standard
// error says so, and the final screen comes as text, as for a pipe.
TEST(RealTerminal, SmallTerminalIsNotDrawnOn) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TestBbs bbs;
  std::string zelk = WriteHeldBbs(bbs);
  TmuxRun run(bbs, zelk, {"/D", "/F", "--quiet"}, "small", 60, 20);
  ASSERT_TRUE(run.Held("first.zip"));
  std::string shown;
  for (const auto& row : run.Capture()) {
    for (const PaneCell& cell : row) shown += cell.Char;
  }
  const std::string line =
      "zelk: the terminal is 60x20, smaller than the 80x25 screen: nothing is drawn, the final screen is "
      "written as text at the end";
  // The line wraps at the pane's 60 columns; the pane's 20 columns beyond
  // them read as blanks.
  std::string wrapped;
  for (size_t at = 0; at < line.size(); at += 60) {
    std::string piece = line.substr(at, 60);
    wrapped += piece + (at + 60 < line.size() ? std::string(80 - piece.size(), ' ') : "");
  }
  EXPECT_EQ(shown.rfind(wrapped, 0), 0u) << shown;
  EXPECT_EQ(shown.find("Processing"), std::string::npos) << "the status screen was drawn";
  run.Release("first.zip");
  ASSERT_TRUE(run.Held("second.zip"));
  run.Release("second.zip");
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0);
  // The archiver cleared the terminal last; then the final screen came as text.
  shown.clear();
  for (const auto& row : run.Capture()) {
    for (const PaneCell& cell : row) {
      shown += cell.Char;
      EXPECT_LE(cell.Background, 0) << "a colour reached the terminal";
    }
  }
  EXPECT_NE(shown.find("ZELK v1.00 - Kestrand File Maintenance Utility"), std::string::npos) << shown;
}

// A warning of the pass (here: an area whose drive has no variable) does not
// tear the screen drawn on the terminal: it waits until the final screen is
// drawn and then follows it, below the closing report.
TEST(RealTerminal, WarningsFollowTheFinalScreen) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{"Here", "HERE", "C:\\FILES\\", "C:\\BBS\\", 0},
                         AreaSpec{"Elsewhere", "AWAY", "D:\\FILES\\", "C:\\BBS\\", 0}});
  for (const char* listing : {"HERE", "AWAY"}) {
    WriteRecords(bbs.Host(std::string("BBS/") + listing + ".FB"),
                 std::vector<FileRecord>{MakeFileRecord(BlankFilled("A.ZIP"), "a")});
    WriteRecords(bbs.Host(std::string("BBS/") + listing + ".FBE"), std::vector<ExtDescRecord>{});
  }
  TmuxRun run(bbs, ZELK_BINARY, {"/CO", "--quiet"}, "warn");
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0);
  Pane pane = run.Capture();
  std::vector<uint8_t> dump = run.Dump();
  ASSERT_EQ(dump.size(), 4002u);
  // The closing report's banner stands whole; the warning is on the row
  // where the program left the cursor.
  Pane banner(pane.begin(), pane.begin() + 5);
  banner.resize(Rows, std::vector<PaneCell>(Columns, PaneCell{" ", 0, 0, false}));
  std::vector<uint8_t> bannerDump = dump;
  for (size_t cell = 5 * Columns * 2; cell < 4000; cell += 2) bannerDump[cell] = ' ', bannerDump[cell + 1] = 0;
  EXPECT_EQ(CompareWithDump(banner, bannerDump), "");
  std::string row;
  for (const PaneCell& cell : pane[dump[4001] - 1]) row += cell.Char;
  EXPECT_EQ(row.rfind("zelk: warning: area 2 (AWAY): the file directory D:\\FILES\\ is not there", 0), 0u) << row;
}

}  // namespace
