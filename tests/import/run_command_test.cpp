// The program search of a command line and the screen around a child.
#include "import/run_command.h"

#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "../host/temp_tree.h"
#include "host/process/shell_text.h"
#include "screen/console.h"
#include "testlib/ansi_replay.h"
#include "testlib/run_child.h"

namespace {

// Runs in a scratch current directory, as the program does in the operator's.
struct InDirectory {
  TempTree Tree;
  std::string Previous;
  InDirectory() {
    char buffer[4096];
    Previous = getcwd(buffer, sizeof buffer);
    EXPECT_EQ(chdir(Tree.Root.c_str()), 0);
    ForgetDirectoryCache();
  }
  ~InDirectory() {
    EXPECT_EQ(chdir(Previous.c_str()), 0);
    ForgetDirectoryCache();
  }
};

}  // namespace

TEST(SearchProgram, ExeComBatInTheCurrentDirectoryFirst) {
  InDirectory here;
  here.Tree.Dir("util");
  here.Tree.File("util/arj.exe");
  here.Tree.File("pak.com");
  here.Tree.File("pak.bat");
  here.Tree.File("Lha.Bat");
  ScopedEnv drive("ZELK_DRIVE_C", here.Tree.Root);
  // Named with its extension: used as written, without a search.
  EXPECT_EQ(SearchProgram("ARJ.EXE"), "ARJ.EXE");
  EXPECT_EQ(SearchProgram("pak.com"), "pak.com");
  // The current directory first, .COM before .BAT, found in any letter case.
  EXPECT_EQ(SearchProgram("PAK"), ShellQuote("./pak.com"));
  EXPECT_EQ(SearchProgram("C:\\UTIL\\PAK"), ShellQuote("./pak.com"));
  EXPECT_EQ(SearchProgram("lha"), ShellQuote("./Lha.Bat"));
  // Then the part's own directory.
  EXPECT_EQ(SearchProgram("C:\\UTIL\\ARJ"), ShellQuote(here.Tree.Path("util/arj.exe")));
  // Nothing found: the shell looks for it on the PATH.
  EXPECT_EQ(SearchProgram("ARJ"), "ARJ");
  EXPECT_EQ(SearchProgram("unzip"), "unzip");
  // Not a program name: a quoted word the template began with.
  EXPECT_EQ(SearchProgram("'pak'"), "'pak'");
  EXPECT_EQ(SearchProgram(""), "");
}

TEST(RunCommand, RunsTheLineThroughTheShell) {
  InDirectory here;
  EXPECT_EQ(RunCommand("printf 'a b' > out; echo $((1+2)) >> out"), 0);
  EXPECT_EQ(here.Tree.Content("out"), "a b3\n");
  // A batch file found by the search runs in place of the name.
  here.Tree.File("maker.bat", "#!/bin/sh\necho \"ran $1\" > made\n");
  chmod(here.Tree.Path("maker.bat").c_str(), 0755);
  EXPECT_EQ(RunCommand("maker one"), 0);
  EXPECT_EQ(here.Tree.Content("made"), "ran one\n");
}

TEST(RunCommand, AChildStoppedAtTheLimitGivesItsOwnResult) {
  ScopedEnv limit("ZELK_CHILD_TIMEOUT", "1");
  EXPECT_EQ(RunCommand("sleep 30"), CommandStopped);
}

TEST(RunCommand, ScreenAndCursorAreTheSameAfterTheChild) {
  ChildResult child = RunInChild(
      [] {
        InitConsole();
        ReserveScreenSave();
        SetCursorHidden(true);
        WriteColourAt(1, 1, "|14Status screen");
        WriteColourAt(10, 20, "|12Row twenty");
        GotoXY(33, 7);
        std::vector<uint8_t> before = ScreenDump();
        // The child scribbles over the terminal and moves its cursor.
        RunCommand("printf '\\033[2J\\033[5;5HGARBAGE\\033[?25h'");
        bool same = ScreenDump() == before;
        ReleaseScreenSave();
        _exit(same ? 0 : 1);
      },
      ChildStdout::Terminal, false);
  ASSERT_EQ(child.ExitCode, 0);
  const std::string& out = child.Output;
  size_t garbage = out.find("GARBAGE");
  ASSERT_NE(garbage, std::string::npos);
  // What follows the child redraws the whole screen, ending where the cursor was.
  ReplayedTerminal shown = ReplayAnsi(out);
  EXPECT_EQ(shown.RowText(1), "Status screen" + std::string(67, ' '));
  EXPECT_EQ(shown.RowText(5), std::string(80, ' '));
  EXPECT_EQ(shown.RowText(20), std::string(9, ' ') + "Row twenty" + std::string(61, ' '));
  EXPECT_EQ(shown.Column, 33);
  EXPECT_EQ(shown.Row, 7);
  // The cursor the child showed is hidden again.
  EXPECT_GT(out.rfind("\x1b[?25l"), garbage);
  EXPECT_EQ(out.find("\x1b[?25h", garbage + 13), std::string::npos);
}
