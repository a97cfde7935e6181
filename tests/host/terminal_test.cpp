/*
 * Tests the terminal side of the host layer: character conversion, whole-file writes, standard
 * output, the break flag and the screen dump path. What touches standard output or signal handling
 * runs in a child, which reports through its output or exit code, so the test process keeps its
 * own. Those children leave through _exit, which skips the test program's exit handlers.
 */
#include "host/process/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "testlib/run_child.h"
#include "testlib/temp_dir.h"

namespace {

TEST(Cp437ToUtf8, SampleCharacters) {
  struct Case {
    uint8_t Ch;
    const char* Utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263a"}, {0x0A, "\u25d9"}, {0x1F, "\u25bc"}, {0x20, " "},
      {0x41, "A"},      {0x7C, "|"},      {0x7F, "\u2302"}, {0x80, "\u00c7"}, {0x9B, "\u00a2"},
      {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xCD, "\u2550"}, {0xDB, "\u2588"},
      {0xE1, "\u00df"}, {0xE3, "\u03c0"}, {0xF9, "\u2219"}, {0xFE, "\u25a0"}, {0xFF, "\u00a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.Ch), c.Utf8) << std::hex << int(c.Ch);
}

// Length of the UTF-8 sequence of one code point at the start of s, 0 when
// it is not well formed.
size_t OneCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char lead = static_cast<unsigned char>(s[0]);
  // A lead byte from 0x80 to 0xC1 gives 0, being a continuation byte or the start of an overlong
  // form. For U+263A, the bytes E2 98 BA, the lead gives 3 and both followers pass the 10xxxxxx
  // check below.
  size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || s.size() != length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

TEST(Cp437ToUtf8, EveryByteIsOneDistinctCharacter) {
  std::set<std::string_view> seen;
  // Starts at 1 because byte 0 converts to the same blank as 0x20 and would be reported as a
  // duplicate.
  for (int ch = 1; ch < 256; ++ch) {
    std::string_view utf8 = Cp437ToUtf8(static_cast<uint8_t>(ch));
    EXPECT_NE(OneCodePoint(utf8), 0u) << std::hex << ch;
    EXPECT_TRUE(seen.insert(utf8).second) << "duplicate at " << std::hex << ch;
    if (ch < 0x20 || ch == 0x7F) {
      EXPECT_GE(static_cast<unsigned char>(utf8[0]), 0x80u) << "control byte " << ch << " needs a glyph";
    }
  }
}

class HostFileTest : public ::testing::Test {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  testlib::TempDir Dir{"zelk_terminal"};
};

TEST_F(HostFileTest, WritesAndReplacesTheWholeFile) {
  std::string path = Dir.Path("out.bin");
  std::string longer(5000, 'x');
  ASSERT_TRUE(WriteHostFile(path, longer.data(), longer.size()));
  EXPECT_EQ(Read(path), longer);
  // Shorter than the first write, so a leftover tail would show, and with a zero byte inside, so
  // the length has to come from the argument.
  const char shorter[] = {'a', '\0', 'b'};
  ASSERT_TRUE(WriteHostFile(path, shorter, sizeof shorter));
  EXPECT_EQ(Read(path), std::string(shorter, sizeof shorter));
}

TEST_F(HostFileTest, FailsWhenTheDirectoryIsMissing) {
  EXPECT_FALSE(WriteHostFile(Dir.Path("missing/out.bin"), "x", 1));
}

TEST(WriteStdout, SendsEveryByteThroughAPipe) {
  std::string big;
  // More than a Linux pipe holds by default (65536 bytes), so the output cannot go out in one
  // piece before the parent starts reading.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + i % 26);
  ChildResult child = RunInChild([&big] {
    WriteStdout(big);
    ::_exit(0);
  });
  EXPECT_EQ(child.ExitCode, 0);
  EXPECT_EQ(child.Output, big);
}

TEST(WriteStdout, AClosedPipeDoesNotEndTheProcess) {
  ChildResult child = RunInChild([] {
    int fds[2];
    if (::pipe(fds) != 0) ::_exit(2);
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    // The pipe's one reading end is closed, so this write raises SIGPIPE, whose default action
    // would end the child.
    WriteStdout("nobody reads this");
    // The default disposition is back for child programs.
    struct sigaction now {};
    ::sigaction(SIGPIPE, nullptr, &now);
    ::_exit(now.sa_handler == SIG_DFL ? 0 : 3);
  });
  EXPECT_EQ(child.Signal, 0);
  EXPECT_EQ(child.ExitCode, 0);
}

TEST(StdoutIsTerminal, TellsAPipeFromATerminal) {
  auto report = [] {
    WriteStdout(StdoutIsTerminal() ? "tty" : "not");
    ::_exit(0);
  };
  EXPECT_EQ(RunInChild(report, ChildStdout::Pipe).Output, "not");
  EXPECT_EQ(RunInChild(report, ChildStdout::Terminal).Output, "tty");
}

TEST(BreakHandler, RecordsSigintWithoutEndingTheProcess) {
  ChildResult child = RunInChild([] {
    InstallBreakHandler();
    std::string seen;
    seen += BreakPending() ? '1' : '0';
    ::raise(SIGINT);
    // raise returns after the handler has run, so the flag can be read at once without waiting.
    seen += BreakPending() ? '1' : '0';
    ClearBreakPending();
    seen += BreakPending() ? '1' : '0';
    WriteStdout(seen);
    ::_exit(0);
  });
  EXPECT_EQ(child.Signal, 0);
  EXPECT_EQ(child.ExitCode, 0);
  EXPECT_EQ(child.Output, "010");
}

TEST(ScreenDumpPath, ComesFromTheEnvironment) {
  const char* old = std::getenv("ZELK_SCREEN_DUMP");
  // Copied because the setenv below may invalidate the pointer from getenv; afterwards old serves
  // just to tell whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("ZELK_SCREEN_DUMP", "/tmp/some dump.bin", 1);
  EXPECT_EQ(ScreenDumpPath(), "/tmp/some dump.bin");
  ::unsetenv("ZELK_SCREEN_DUMP");
  EXPECT_EQ(ScreenDumpPath(), "");
  if (old) ::setenv("ZELK_SCREEN_DUMP", saved.c_str(), 1);
}

}  // namespace
