/*
 * Checks the two calls that end a program, EndProgram and RuntimeError, in child processes,
 * because the calling process does not outlive them. A child draws on the console, may register
 * exit hooks or raise SIGINT, and ends; the parent then judges its exit code, printed text and
 * screen dump. The dump is 4002 bytes: 80 by 25 cells of a character and an attribute byte, then
 * the cursor column and row. Hooks write to the same screen, so the printed text also shows the
 * order they ran in.
 */
#include "runerror/runtime_error.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "screen/console.h"
#include "testlib/run_child.h"

namespace {

TEST(EndProgram, PrintsTheFinalScreenAndWritesTheDump) {
  ChildResult child = RunInChild([] {
    InitConsole();
    WriteColour("|14Hello   ");
    WriteColourAt(3, 3, "|17|15W\xC4rld");
    EndProgram(0);
  });
  EXPECT_EQ(child.ExitCode, 0);
  // Blanks at the end of a row are cut and rows below the last text are dropped, but the empty row
  // 2 keeps its line. Screen byte 0xC4 is printed as U+2500.
  EXPECT_EQ(child.Output, "Hello\n\n  W\u2500rld\n");
  ASSERT_EQ(child.Dump.size(), 4002u);
  EXPECT_EQ(child.Dump[0], 'H');
  EXPECT_EQ(child.Dump[1], 0x0E);
  size_t w = (2 * 80 + 2) * 2;  // column 3, row 3
  EXPECT_EQ(child.Dump[w], 'W');
  // Code 17 sets background 17 - 16 = 1 and code 15 sets foreground 15, together 0x1F.
  EXPECT_EQ(child.Dump[w + 1], 0x1F);
  EXPECT_EQ(child.Dump[w + 2], 0xC4);
  EXPECT_EQ(child.Dump[4000], 8);  // cursor after "W?rld"
  EXPECT_EQ(child.Dump[4001], 3);
}

TEST(EndProgram, WithoutADumpVariableOnlyPrints) {
  ChildResult child = RunInChild(
      [] {
        InitConsole();
        WriteColour("plain");
        EndProgram(1);
      },
      ChildStdout::Pipe, false);
  EXPECT_EQ(child.ExitCode, 1);
  EXPECT_EQ(child.Output, "plain\n");
  EXPECT_TRUE(child.Dump.empty());
}

TEST(EndProgram, BlankScreenPrintsNothingButStillDumps) {
  ChildResult child = RunInChild([] {
    InitConsole();
    EndProgram(0);
  });
  EXPECT_EQ(child.ExitCode, 0);
  EXPECT_EQ(child.Output, "");
  ASSERT_EQ(child.Dump.size(), 4002u);
  EXPECT_EQ(child.Dump[1], 0x07);
  EXPECT_EQ(child.Dump[4000], 1);
  EXPECT_EQ(child.Dump[4001], 1);
}

TEST(EndProgram, RunsTheLatestHookFirstAndEachOnce) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] { WriteColour("first-added "); });
    AddExitHook([] { WriteColour("second-added "); });
    EndProgram(7);
  });
  EXPECT_EQ(child.ExitCode, 7);
  EXPECT_EQ(child.Output, "second-added first-added\n");
}

// The hook added last runs first and writes B. Its nested EndProgram(3) goes on with the hook that
// is left, which writes A, and 3 replaces the 0 of the outer call. A hook must therefore count as
// used before it is called, or B would run again without end.
TEST(EndProgram, AHookThatEndsTheProgramAgainDoesNotLoop) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] { WriteColour("A"); });
    AddExitHook([] {
      WriteColour("B");
      EndProgram(3);
    });
    EndProgram(0);
  });
  EXPECT_EQ(child.ExitCode, 3);
  EXPECT_EQ(child.Output, "BA\n");  // the final screen printed once
}

TEST(EndProgram, HooksAddedWhileEndingAreNotRun) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] {
      WriteColour("once ");
      AddExitHook([] { WriteColour("again"); });
    });
    EndProgram(0);
  });
  EXPECT_EQ(child.ExitCode, 0);
  EXPECT_EQ(child.Output, "once\n");
}

struct RuntimeErrorCase {
  const char* Name;
  const char* Before;  // written before the failure
  // Serves as the argument and as the expected exit code, so it has to fit the eight bits of an
  // exit status.
  int Code;
  const char* DosName;
  const char* Output;
};

// "Working" leaves the cursor in column 8, so the message first breaks the line; after "Line\r\n"
// it is in column 1 and no empty row appears. The |15 inside a file name must be printed as it is,
// not taken as a colour code, and an empty name drops the colon after the message too.
TEST(RuntimeError, WritesTheLineAndExitsWithTheNumber) {
  const RuntimeErrorCase cases[] = {
      {"MidLine", "Working", 5, "C:\\BBS\\FILES.IDX", "Working\nRuntime error 5: access denied: C:\\BBS\\FILES.IDX\n"},
      {"AtColumnOne", "Line\r\n", 2, "D:\\FILES\\A.ZIP", "Line\nRuntime error 2: file not found: D:\\FILES\\A.ZIP\n"},
      {"NameShownVerbatim", "", 3, "C:\\|15X\\A.FB", "Runtime error 3: path not found: C:\\|15X\\A.FB\n"},
      {"NoName", "", 203, "", "Runtime error 203: out of memory\n"},
  };
  for (const RuntimeErrorCase& c : cases) {
    ChildResult child = RunInChild([&c] {
      InitConsole();
      WriteColour(c.Before);
      RuntimeError(c.Code, c.DosName);
    });
    EXPECT_EQ(child.ExitCode, c.Code) << c.Name;
    EXPECT_EQ(child.Output, c.Output) << c.Name;
    ASSERT_EQ(child.Dump.size(), 4002u) << c.Name;
    EXPECT_EQ(child.Dump[4000], 1) << c.Name;  // after the line break
  }
}

TEST(RuntimeError, KeepsTheCurrentColours) {
  ChildResult child = RunInChild([] {
    InitConsole();
    WriteColour("|12|17");
    RuntimeError(5, "X");
  });
  ASSERT_EQ(child.Dump.size(), 4002u);
  EXPECT_EQ(child.Dump[0], 'R');
  EXPECT_EQ(child.Dump[1], 0x1C);
}

TEST(RuntimeError, RunsTheExitHooks) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] { WriteColour("released"); });
    RuntimeError(5, "C:\\X");
  });
  EXPECT_EQ(child.ExitCode, 5);
  EXPECT_EQ(child.Output, "Runtime error 5: access denied: C:\\X\nreleased\n");
}

TEST(RuntimeError, AFailureInsideAHookEndsWithItsNumberOnce) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] { WriteColour("last hook"); });
    AddExitHook([] { RuntimeError(5, "C:\\ZELK\\$$ZELK$$.SWP"); });
    EndProgram(0);
  });
  EXPECT_EQ(child.ExitCode, 5);
  EXPECT_EQ(child.Output, "Runtime error 5: access denied: C:\\ZELK\\$$ZELK$$.SWP\nlast hook\n");
}

TEST(RuntimeError, CtrlBreakPendingDoesNotCutTheLineShort) {
  ChildResult child = RunInChild([] {
    InitConsole();
    ::raise(SIGINT);  // arrives just as the failure is reported
    RuntimeError(5, "C:\\X");
  });
  EXPECT_EQ(child.ExitCode, 5);
  EXPECT_EQ(child.Output, "Runtime error 5: access denied: C:\\X\n");
}

TEST(EndProgram, CtrlBreakWhileEndingIsIgnored) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] {
      ::raise(SIGINT);
      WriteColour("hook done");
    });
    EndProgram(0);
  });
  EXPECT_EQ(child.ExitCode, 0);
  EXPECT_EQ(child.Output, "hook done\n");
}

// The signal itself does not stop the child: the next write, "more", acts on it. That write puts
// ^C after "Busy" and breaks the line before the hooks run, so "released" starts a row of its own.
TEST(EndProgram, CtrlBreakRunsTheExitHooks) {
  ChildResult child = RunInChild([] {
    InitConsole();
    AddExitHook([] { WriteColour("released"); });
    WriteColour("Busy");
    ::raise(SIGINT);
    WriteColour("more");
  });
  EXPECT_EQ(child.ExitCode, 255);
  EXPECT_EQ(child.Output, "Busy^C\nreleased\n");
}

}  // namespace
