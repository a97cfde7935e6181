#include "host/process/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

// The signal the handler recorded (SIGINT, SIGTERM or SIGHUP), 0 for none;
// read and cleared by the console.
volatile std::sig_atomic_t BreakFlag = 0;
// The one that the console acted on, for the report of how the run ended.
int ActedBreak = 0;

void OnBreak(int signal) { BreakFlag = signal; }

// Writes every byte to a descriptor, going on after interrupted calls.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Code page 437 as UTF-8. The control range shows the glyphs a PC screen
// draws for those bytes, and a zero cell shows as a blank.
constexpr std::array<std::u8string_view, 256> Cp437Table = {
    u8" ",       // 0x00 SPACE (a zero cell shows as a blank)
    u8"\u263a",  // 0x01 WHITE SMILING FACE
    u8"\u263b",  // 0x02 BLACK SMILING FACE
    u8"\u2665",  // 0x03 BLACK HEART SUIT
    u8"\u2666",  // 0x04 BLACK DIAMOND SUIT
    u8"\u2663",  // 0x05 BLACK CLUB SUIT
    u8"\u2660",  // 0x06 BLACK SPADE SUIT
    u8"\u2022",  // 0x07 BULLET
    u8"\u25d8",  // 0x08 INVERSE BULLET
    u8"\u25cb",  // 0x09 WHITE CIRCLE
    u8"\u25d9",  // 0x0a INVERSE WHITE CIRCLE
    u8"\u2642",  // 0x0b MALE SIGN
    u8"\u2640",  // 0x0c FEMALE SIGN
    u8"\u266a",  // 0x0d EIGHTH NOTE
    u8"\u266b",  // 0x0e BEAMED EIGHTH NOTES
    u8"\u263c",  // 0x0f WHITE SUN WITH RAYS
    u8"\u25ba",  // 0x10 BLACK RIGHT-POINTING POINTER
    u8"\u25c4",  // 0x11 BLACK LEFT-POINTING POINTER
    u8"\u2195",  // 0x12 UP DOWN ARROW
    u8"\u203c",  // 0x13 DOUBLE EXCLAMATION MARK
    u8"\u00b6",  // 0x14 PILCROW SIGN
    u8"\u00a7",  // 0x15 SECTION SIGN
    u8"\u25ac",  // 0x16 BLACK RECTANGLE
    u8"\u21a8",  // 0x17 UP DOWN ARROW WITH BASE
    u8"\u2191",  // 0x18 UPWARDS ARROW
    u8"\u2193",  // 0x19 DOWNWARDS ARROW
    u8"\u2192",  // 0x1a RIGHTWARDS ARROW
    u8"\u2190",  // 0x1b LEFTWARDS ARROW
    u8"\u221f",  // 0x1c RIGHT ANGLE
    u8"\u2194",  // 0x1d LEFT RIGHT ARROW
    u8"\u25b2",  // 0x1e BLACK UP-POINTING TRIANGLE
    u8"\u25bc",  // 0x1f BLACK DOWN-POINTING TRIANGLE
    u8" ",       // 0x20 SPACE
    u8"!",       // 0x21 EXCLAMATION MARK
    u8"\"",      // 0x22 QUOTATION MARK
    u8"#",       // 0x23 NUMBER SIGN
    u8"$",       // 0x24 DOLLAR SIGN
    u8"%",       // 0x25 PERCENT SIGN
    u8"&",       // 0x26 AMPERSAND
    u8"'",       // 0x27 APOSTROPHE
    u8"(",       // 0x28 LEFT PARENTHESIS
    u8")",       // 0x29 RIGHT PARENTHESIS
    u8"*",       // 0x2a ASTERISK
    u8"+",       // 0x2b PLUS SIGN
    u8",",       // 0x2c COMMA
    u8"-",       // 0x2d HYPHEN-MINUS
    u8".",       // 0x2e FULL STOP
    u8"/",       // 0x2f SOLIDUS
    u8"0",       // 0x30 DIGIT ZERO
    u8"1",       // 0x31 DIGIT ONE
    u8"2",       // 0x32 DIGIT TWO
    u8"3",       // 0x33 DIGIT THREE
    u8"4",       // 0x34 DIGIT FOUR
    u8"5",       // 0x35 DIGIT FIVE
    u8"6",       // 0x36 DIGIT SIX
    u8"7",       // 0x37 DIGIT SEVEN
    u8"8",       // 0x38 DIGIT EIGHT
    u8"9",       // 0x39 DIGIT NINE
    u8":",       // 0x3a COLON
    u8";",       // 0x3b SEMICOLON
    u8"<",       // 0x3c LESS-THAN SIGN
    u8"=",       // 0x3d EQUALS SIGN
    u8">",       // 0x3e GREATER-THAN SIGN
    u8"?",       // 0x3f QUESTION MARK
    u8"@",       // 0x40 COMMERCIAL AT
    u8"A",       // 0x41 LATIN CAPITAL LETTER A
    u8"B",       // 0x42 LATIN CAPITAL LETTER B
    u8"C",       // 0x43 LATIN CAPITAL LETTER C
    u8"D",       // 0x44 LATIN CAPITAL LETTER D
    u8"E",       // 0x45 LATIN CAPITAL LETTER E
    u8"F",       // 0x46 LATIN CAPITAL LETTER F
    u8"G",       // 0x47 LATIN CAPITAL LETTER G
    u8"H",       // 0x48 LATIN CAPITAL LETTER H
    u8"I",       // 0x49 LATIN CAPITAL LETTER I
    u8"J",       // 0x4a LATIN CAPITAL LETTER J
    u8"K",       // 0x4b LATIN CAPITAL LETTER K
    u8"L",       // 0x4c LATIN CAPITAL LETTER L
    u8"M",       // 0x4d LATIN CAPITAL LETTER M
    u8"N",       // 0x4e LATIN CAPITAL LETTER N
    u8"O",       // 0x4f LATIN CAPITAL LETTER O
    u8"P",       // 0x50 LATIN CAPITAL LETTER P
    u8"Q",       // 0x51 LATIN CAPITAL LETTER Q
    u8"R",       // 0x52 LATIN CAPITAL LETTER R
    u8"S",       // 0x53 LATIN CAPITAL LETTER S
    u8"T",       // 0x54 LATIN CAPITAL LETTER T
    u8"U",       // 0x55 LATIN CAPITAL LETTER U
    u8"V",       // 0x56 LATIN CAPITAL LETTER V
    u8"W",       // 0x57 LATIN CAPITAL LETTER W
    u8"X",       // 0x58 LATIN CAPITAL LETTER X
    u8"Y",       // 0x59 LATIN CAPITAL LETTER Y
    u8"Z",       // 0x5a LATIN CAPITAL LETTER Z
    u8"[",       // 0x5b LEFT SQUARE BRACKET
    u8"\\",      // 0x5c REVERSE SOLIDUS
    u8"]",       // 0x5d RIGHT SQUARE BRACKET
    u8"^",       // 0x5e CIRCUMFLEX ACCENT
    u8"_",       // 0x5f LOW LINE
    u8"`",       // 0x60 GRAVE ACCENT
    u8"a",       // 0x61 LATIN SMALL LETTER A
    u8"b",       // 0x62 LATIN SMALL LETTER B
    u8"c",       // 0x63 LATIN SMALL LETTER C
    u8"d",       // 0x64 LATIN SMALL LETTER D
    u8"e",       // 0x65 LATIN SMALL LETTER E
    u8"f",       // 0x66 LATIN SMALL LETTER F
    u8"g",       // 0x67 LATIN SMALL LETTER G
    u8"h",       // 0x68 LATIN SMALL LETTER H
    u8"i",       // 0x69 LATIN SMALL LETTER I
    u8"j",       // 0x6a LATIN SMALL LETTER J
    u8"k",       // 0x6b LATIN SMALL LETTER K
    u8"l",       // 0x6c LATIN SMALL LETTER L
    u8"m",       // 0x6d LATIN SMALL LETTER M
    u8"n",       // 0x6e LATIN SMALL LETTER N
    u8"o",       // 0x6f LATIN SMALL LETTER O
    u8"p",       // 0x70 LATIN SMALL LETTER P
    u8"q",       // 0x71 LATIN SMALL LETTER Q
    u8"r",       // 0x72 LATIN SMALL LETTER R
    u8"s",       // 0x73 LATIN SMALL LETTER S
    u8"t",       // 0x74 LATIN SMALL LETTER T
    u8"u",       // 0x75 LATIN SMALL LETTER U
    u8"v",       // 0x76 LATIN SMALL LETTER V
    u8"w",       // 0x77 LATIN SMALL LETTER W
    u8"x",       // 0x78 LATIN SMALL LETTER X
    u8"y",       // 0x79 LATIN SMALL LETTER Y
    u8"z",       // 0x7a LATIN SMALL LETTER Z
    u8"{",       // 0x7b LEFT CURLY BRACKET
    u8"|",       // 0x7c VERTICAL LINE
    u8"}",       // 0x7d RIGHT CURLY BRACKET
    u8"~",       // 0x7e TILDE
    u8"\u2302",  // 0x7f HOUSE
    u8"\u00c7",  // 0x80 LATIN CAPITAL LETTER C WITH CEDILLA
    u8"\u00fc",  // 0x81 LATIN SMALL LETTER U WITH DIAERESIS
    u8"\u00e9",  // 0x82 LATIN SMALL LETTER E WITH ACUTE
    u8"\u00e2",  // 0x83 LATIN SMALL LETTER A WITH CIRCUMFLEX
    u8"\u00e4",  // 0x84 LATIN SMALL LETTER A WITH DIAERESIS
    u8"\u00e0",  // 0x85 LATIN SMALL LETTER A WITH GRAVE
    u8"\u00e5",  // 0x86 LATIN SMALL LETTER A WITH RING ABOVE
    u8"\u00e7",  // 0x87 LATIN SMALL LETTER C WITH CEDILLA
    u8"\u00ea",  // 0x88 LATIN SMALL LETTER E WITH CIRCUMFLEX
    u8"\u00eb",  // 0x89 LATIN SMALL LETTER E WITH DIAERESIS
    u8"\u00e8",  // 0x8a LATIN SMALL LETTER E WITH GRAVE
    u8"\u00ef",  // 0x8b LATIN SMALL LETTER I WITH DIAERESIS
    u8"\u00ee",  // 0x8c LATIN SMALL LETTER I WITH CIRCUMFLEX
    u8"\u00ec",  // 0x8d LATIN SMALL LETTER I WITH GRAVE
    u8"\u00c4",  // 0x8e LATIN CAPITAL LETTER A WITH DIAERESIS
    u8"\u00c5",  // 0x8f LATIN CAPITAL LETTER A WITH RING ABOVE
    u8"\u00c9",  // 0x90 LATIN CAPITAL LETTER E WITH ACUTE
    u8"\u00e6",  // 0x91 LATIN SMALL LETTER AE
    u8"\u00c6",  // 0x92 LATIN CAPITAL LETTER AE
    u8"\u00f4",  // 0x93 LATIN SMALL LETTER O WITH CIRCUMFLEX
    u8"\u00f6",  // 0x94 LATIN SMALL LETTER O WITH DIAERESIS
    u8"\u00f2",  // 0x95 LATIN SMALL LETTER O WITH GRAVE
    u8"\u00fb",  // 0x96 LATIN SMALL LETTER U WITH CIRCUMFLEX
    u8"\u00f9",  // 0x97 LATIN SMALL LETTER U WITH GRAVE
    u8"\u00ff",  // 0x98 LATIN SMALL LETTER Y WITH DIAERESIS
    u8"\u00d6",  // 0x99 LATIN CAPITAL LETTER O WITH DIAERESIS
    u8"\u00dc",  // 0x9a LATIN CAPITAL LETTER U WITH DIAERESIS
    u8"\u00a2",  // 0x9b CENT SIGN
    u8"\u00a3",  // 0x9c POUND SIGN
    u8"\u00a5",  // 0x9d YEN SIGN
    u8"\u20a7",  // 0x9e PESETA SIGN
    u8"\u0192",  // 0x9f LATIN SMALL LETTER F WITH HOOK
    u8"\u00e1",  // 0xa0 LATIN SMALL LETTER A WITH ACUTE
    u8"\u00ed",  // 0xa1 LATIN SMALL LETTER I WITH ACUTE
    u8"\u00f3",  // 0xa2 LATIN SMALL LETTER O WITH ACUTE
    u8"\u00fa",  // 0xa3 LATIN SMALL LETTER U WITH ACUTE
    u8"\u00f1",  // 0xa4 LATIN SMALL LETTER N WITH TILDE
    u8"\u00d1",  // 0xa5 LATIN CAPITAL LETTER N WITH TILDE
    u8"\u00aa",  // 0xa6 FEMININE ORDINAL INDICATOR
    u8"\u00ba",  // 0xa7 MASCULINE ORDINAL INDICATOR
    u8"\u00bf",  // 0xa8 INVERTED QUESTION MARK
    u8"\u2310",  // 0xa9 REVERSED NOT SIGN
    u8"\u00ac",  // 0xaa NOT SIGN
    u8"\u00bd",  // 0xab VULGAR FRACTION ONE HALF
    u8"\u00bc",  // 0xac VULGAR FRACTION ONE QUARTER
    u8"\u00a1",  // 0xad INVERTED EXCLAMATION MARK
    u8"\u00ab",  // 0xae LEFT-POINTING DOUBLE ANGLE QUOTATION MARK
    u8"\u00bb",  // 0xaf RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK
    u8"\u2591",  // 0xb0 LIGHT SHADE
    u8"\u2592",  // 0xb1 MEDIUM SHADE
    u8"\u2593",  // 0xb2 DARK SHADE
    u8"\u2502",  // 0xb3 BOX DRAWINGS LIGHT VERTICAL
    u8"\u2524",  // 0xb4 BOX DRAWINGS LIGHT VERTICAL AND LEFT
    u8"\u2561",  // 0xb5 BOX DRAWINGS VERTICAL SINGLE AND LEFT DOUBLE
    u8"\u2562",  // 0xb6 BOX DRAWINGS VERTICAL DOUBLE AND LEFT SINGLE
    u8"\u2556",  // 0xb7 BOX DRAWINGS DOWN DOUBLE AND LEFT SINGLE
    u8"\u2555",  // 0xb8 BOX DRAWINGS DOWN SINGLE AND LEFT DOUBLE
    u8"\u2563",  // 0xb9 BOX DRAWINGS DOUBLE VERTICAL AND LEFT
    u8"\u2551",  // 0xba BOX DRAWINGS DOUBLE VERTICAL
    u8"\u2557",  // 0xbb BOX DRAWINGS DOUBLE DOWN AND LEFT
    u8"\u255d",  // 0xbc BOX DRAWINGS DOUBLE UP AND LEFT
    u8"\u255c",  // 0xbd BOX DRAWINGS UP DOUBLE AND LEFT SINGLE
    u8"\u255b",  // 0xbe BOX DRAWINGS UP SINGLE AND LEFT DOUBLE
    u8"\u2510",  // 0xbf BOX DRAWINGS LIGHT DOWN AND LEFT
    u8"\u2514",  // 0xc0 BOX DRAWINGS LIGHT UP AND RIGHT
    u8"\u2534",  // 0xc1 BOX DRAWINGS LIGHT UP AND HORIZONTAL
    u8"\u252c",  // 0xc2 BOX DRAWINGS LIGHT DOWN AND HORIZONTAL
    u8"\u251c",  // 0xc3 BOX DRAWINGS LIGHT VERTICAL AND RIGHT
    u8"\u2500",  // 0xc4 BOX DRAWINGS LIGHT HORIZONTAL
    u8"\u253c",  // 0xc5 BOX DRAWINGS LIGHT VERTICAL AND HORIZONTAL
    u8"\u255e",  // 0xc6 BOX DRAWINGS VERTICAL SINGLE AND RIGHT DOUBLE
    u8"\u255f",  // 0xc7 BOX DRAWINGS VERTICAL DOUBLE AND RIGHT SINGLE
    u8"\u255a",  // 0xc8 BOX DRAWINGS DOUBLE UP AND RIGHT
    u8"\u2554",  // 0xc9 BOX DRAWINGS DOUBLE DOWN AND RIGHT
    u8"\u2569",  // 0xca BOX DRAWINGS DOUBLE UP AND HORIZONTAL
    u8"\u2566",  // 0xcb BOX DRAWINGS DOUBLE DOWN AND HORIZONTAL
    u8"\u2560",  // 0xcc BOX DRAWINGS DOUBLE VERTICAL AND RIGHT
    u8"\u2550",  // 0xcd BOX DRAWINGS DOUBLE HORIZONTAL
    u8"\u256c",  // 0xce BOX DRAWINGS DOUBLE VERTICAL AND HORIZONTAL
    u8"\u2567",  // 0xcf BOX DRAWINGS UP SINGLE AND HORIZONTAL DOUBLE
    u8"\u2568",  // 0xd0 BOX DRAWINGS UP DOUBLE AND HORIZONTAL SINGLE
    u8"\u2564",  // 0xd1 BOX DRAWINGS DOWN SINGLE AND HORIZONTAL DOUBLE
    u8"\u2565",  // 0xd2 BOX DRAWINGS DOWN DOUBLE AND HORIZONTAL SINGLE
    u8"\u2559",  // 0xd3 BOX DRAWINGS UP DOUBLE AND RIGHT SINGLE
    u8"\u2558",  // 0xd4 BOX DRAWINGS UP SINGLE AND RIGHT DOUBLE
    u8"\u2552",  // 0xd5 BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE
    u8"\u2553",  // 0xd6 BOX DRAWINGS DOWN DOUBLE AND RIGHT SINGLE
    u8"\u256b",  // 0xd7 BOX DRAWINGS VERTICAL DOUBLE AND HORIZONTAL SINGLE
    u8"\u256a",  // 0xd8 BOX DRAWINGS VERTICAL SINGLE AND HORIZONTAL DOUBLE
    u8"\u2518",  // 0xd9 BOX DRAWINGS LIGHT UP AND LEFT
    u8"\u250c",  // 0xda BOX DRAWINGS LIGHT DOWN AND RIGHT
    u8"\u2588",  // 0xdb FULL BLOCK
    u8"\u2584",  // 0xdc LOWER HALF BLOCK
    u8"\u258c",  // 0xdd LEFT HALF BLOCK
    u8"\u2590",  // 0xde RIGHT HALF BLOCK
    u8"\u2580",  // 0xdf UPPER HALF BLOCK
    u8"\u03b1",  // 0xe0 GREEK SMALL LETTER ALPHA
    u8"\u00df",  // 0xe1 LATIN SMALL LETTER SHARP S
    u8"\u0393",  // 0xe2 GREEK CAPITAL LETTER GAMMA
    u8"\u03c0",  // 0xe3 GREEK SMALL LETTER PI
    u8"\u03a3",  // 0xe4 GREEK CAPITAL LETTER SIGMA
    u8"\u03c3",  // 0xe5 GREEK SMALL LETTER SIGMA
    u8"\u00b5",  // 0xe6 MICRO SIGN
    u8"\u03c4",  // 0xe7 GREEK SMALL LETTER TAU
    u8"\u03a6",  // 0xe8 GREEK CAPITAL LETTER PHI
    u8"\u0398",  // 0xe9 GREEK CAPITAL LETTER THETA
    u8"\u03a9",  // 0xea GREEK CAPITAL LETTER OMEGA
    u8"\u03b4",  // 0xeb GREEK SMALL LETTER DELTA
    u8"\u221e",  // 0xec INFINITY
    u8"\u03c6",  // 0xed GREEK SMALL LETTER PHI
    u8"\u03b5",  // 0xee GREEK SMALL LETTER EPSILON
    u8"\u2229",  // 0xef INTERSECTION
    u8"\u2261",  // 0xf0 IDENTICAL TO
    u8"\u00b1",  // 0xf1 PLUS-MINUS SIGN
    u8"\u2265",  // 0xf2 GREATER-THAN OR EQUAL TO
    u8"\u2264",  // 0xf3 LESS-THAN OR EQUAL TO
    u8"\u2320",  // 0xf4 TOP HALF INTEGRAL
    u8"\u2321",  // 0xf5 BOTTOM HALF INTEGRAL
    u8"\u00f7",  // 0xf6 DIVISION SIGN
    u8"\u2248",  // 0xf7 ALMOST EQUAL TO
    u8"\u00b0",  // 0xf8 DEGREE SIGN
    u8"\u2219",  // 0xf9 BULLET OPERATOR
    u8"\u00b7",  // 0xfa MIDDLE DOT
    u8"\u221a",  // 0xfb SQUARE ROOT
    u8"\u207f",  // 0xfc SUPERSCRIPT LATIN SMALL LETTER N
    u8"\u00b2",  // 0xfd SUPERSCRIPT TWO
    u8"\u25a0",  // 0xfe BLACK SQUARE
    u8"\u00a0",  // 0xff NO-BREAK SPACE
};

}  // namespace

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool StdoutIsFile(const std::string& hostPath) {
  struct stat out, file;
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::stat(hostPath.c_str(), &file) != 0) return false;
  return out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool TerminalSize(int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void WriteStdout(std::string_view bytes) {
  // A reader that went away must not kill the process with SIGPIPE; the
  // signal is ignored only around the write so that child programs still
  // start with the default disposition.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  bool swapped = ::sigaction(SIGPIPE, &ignore, &previous) == 0;
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
  if (swapped) ::sigaction(SIGPIPE, &previous, nullptr);
}

void WriteStderr(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes.data(), bytes.size()); }

bool WriteHostFile(const std::string& hostPath, const void* data, size_t size) {
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = WriteAll(fd, static_cast<const char*>(data), size);
  bool closed = ::close(fd) == 0;
  return written && closed;
}

std::string_view Cp437ToUtf8(uint8_t ch) {
  std::u8string_view s = Cp437Table[ch];
  return {reinterpret_cast<const char*>(s.data()), s.size()};
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char ch : text) utf8 += Cp437ToUtf8(static_cast<uint8_t>(ch));
  return utf8;
}

void InstallBreakHandler() {
  struct sigaction action {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // file operations go on; the console acts on it
  ::sigaction(SIGINT, &action, nullptr);
  for (int signal : {SIGTERM, SIGHUP}) {
    struct sigaction before {};
    // A run started to ignore them (nohup) goes on ignoring them.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

bool BreakPending() { return BreakFlag != 0; }

void ClearBreakPending() { BreakFlag = 0; }

int TakeBreak() {
  ActedBreak = BreakFlag;
  BreakFlag = 0;
  return ActedBreak == SIGINT || ActedBreak == 0 ? CtrlBreakExitCode : 128 + ActedBreak;
}

std::string EndingBreak() {
  if (ActedBreak == SIGINT) return "Ctrl-C";
  if (ActedBreak == SIGTERM) return "SIGTERM";
  if (ActedBreak == SIGHUP) return "SIGHUP";
  return "";
}

std::string ScreenDumpPath() {
  const char* path = std::getenv("ZELK_SCREEN_DUMP");
  return path == nullptr ? std::string() : std::string(path);
}
