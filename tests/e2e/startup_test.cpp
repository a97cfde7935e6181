// The program's start-up and end, run as a whole on small BBS directories.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

const std::string ErrorFrame = "\xFE ERROR   - ";

// Row 22 holds the fatal message; rows 1 to 21 the help screen.
void ExpectFatal(const RunResult& run, const std::string& message) {
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  ASSERT_EQ(run.Dump.size(), 4002u);
  EXPECT_EQ(ScreenText(run.Dump, 22), ErrorFrame + message);
  EXPECT_EQ(ScreenText(run.Dump, 2, 3, 48), "ZELK v1.00 - Kestrand File Maintenance Utility");
  EXPECT_EQ(ScreenText(run.Dump, 6, 3, 28), "Syntax  - ZELK.EXE [options]");
  EXPECT_EQ(CursorColumn(run.Dump), 1);
  EXPECT_EQ(CursorRow(run.Dump), 23);
}

void ExpectClosingReport(const RunResult& run) {
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  ASSERT_EQ(run.Dump.size(), 4002u);
  EXPECT_EQ(CellChar(run.Dump, 1, 1), 0xDC);
  EXPECT_EQ(CellChar(run.Dump, 80, 5), 0xDF);
  EXPECT_EQ(ScreenText(run.Dump, 2, 3, 48), "ZELK v1.00 - Kestrand File Maintenance Utility");
  EXPECT_EQ(ScreenText(run.Dump, 6), "");
  EXPECT_EQ(CursorColumn(run.Dump), 1);
  EXPECT_EQ(CursorRow(run.Dump), 7);
}

}  // namespace

TEST(Startup, NoArgumentShowsHelpAndErrorLine) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string listing = bbs.Host("BBS/AREA1.FB");
  WriteRecords(listing, std::vector<FileRecord>{MakeFileRecord("A.ZIP", "desc")});
  std::string before = ReadBytes(listing);
  RunResult run = RunZelk(bbs, {});
  ExpectFatal(run, "Invalid number of command line parameters");
  // The frame's colours: the square light blue, ERROR light cyan, the text cyan.
  EXPECT_EQ(CellAttr(run.Dump, 1, 22), 0x09);
  EXPECT_EQ(CellAttr(run.Dump, 3, 22), 0x0B);
  EXPECT_EQ(CellAttr(run.Dump, 13, 22), 0x03);
  EXPECT_EQ(ReadBytes(listing), before);
  // Standard output is a pipe: the final screen comes as plain UTF-8 text.
  EXPECT_NE(run.Output.find("\u25A0 ERROR   - Invalid number of command line parameters\n"), std::string::npos);
  EXPECT_EQ(run.Output.find('\x1b'), std::string::npos);
}

TEST(Startup, MissingFilesEndWithTheirMessages) {
  struct Case {
    const char* Missing;
    const char* Message;
  } cases[] = {
      {"BBS/CONFIG.KS", "Unable to open CONFIG.KS"},
      {"BBS/FAREAS.DAT", "Unable to open FAREAS.DAT"},
      {"BBS/ARCHIVE.DAT", "Unable to open ARCHIVE.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Missing);
    TestBbs bbs;
    WriteStandardBbs(bbs);
    std::filesystem::remove(bbs.Host(c.Missing));
    ExpectFatal(RunZelk(bbs, {"/F"}), c.Message);
  }
}

TEST(Startup, ShortConfigIsARuntimeError) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteBytes(bbs.Host("BBS/CONFIG.KS"), std::string(7075, '\0'));
  RunResult run = RunZelk(bbs, {"/F"});
  EXPECT_EQ(run.ExitCode, 100);
  EXPECT_NE(run.Output.find("Runtime error 100: disk read error: C:\\BBS\\CONFIG.KS"), std::string::npos) << run.Output;
  // Standard error names the host path and the reason.
  EXPECT_NE(
      run.Output.find("zelk: Runtime error 100: " + bbs.Host("BBS/CONFIG.KS") + ": the file ends inside a record\n"),
      std::string::npos);
}

// A file without write bits is refused to everyone, in the same words:
// root's open would succeed and the program refuses it, a user's open fails.
TEST(Startup, ReadOnlyAreaFileIsAccessDeniedForEveryUser) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  ASSERT_EQ(chmod(bbs.Host("BBS/FAREAS.DAT").c_str(), 0444), 0);
  std::vector<RunResult> runs{RunZelk(bbs, {"/F"})};
  if (CanRunAsNobody()) runs.push_back(RunZelkAsNobody(bbs, {"/F"}));
  for (const RunResult& run : runs) {
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_NE(run.Output.find("Runtime error 5: access denied: C:\\BBS\\FAREAS.DAT"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("zelk: Runtime error 5: " + bbs.Host("BBS/FAREAS.DAT") +
                              ": read-only (no write permission bits)\n"),
              std::string::npos)
        << run.Output;
  }
}

TEST(Startup, ValidBbsEndsWithClosingReport) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  ExpectClosingReport(RunZelk(bbs, {"/F"}));
}

TEST(Startup, BbsDirectoryAsDosPathOrHostPathFromAnyDirectory) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  ExpectClosingReport(RunZelk(bbs, {"/F"}, {{"KESTRAND", "C:\\BBS"}}, "/"));
  ExpectClosingReport(RunZelk(bbs, {"/F"}, {{"KESTRAND", bbs.Host("BBS")}}, "/tmp"));
  ExpectClosingReport(RunZelk(bbs, {"/F"}, {{"KESTRAND", "c:/bbs/"}}, "/"));
}

TEST(Startup, EnvironmentVariablesChooseTheDirectoryInOrder) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::filesystem::create_directories(bbs.Host("EMPTY"));
  // An empty KESTRAND is passed over; KS is used.
  ExpectClosingReport(RunZelk(bbs, {"/F"}, {{"KESTRAND", ""}, {"KS", "C:\\BBS"}}));
  // A set KESTRAND wins, even when it names the wrong directory.
  ExpectFatal(RunZelk(bbs, {"/F"}, {{"KESTRAND", "C:\\EMPTY"}, {"KS", "C:\\BBS"}}), "Unable to open CONFIG.KS");
  ExpectClosingReport(RunZelk(bbs, {"/F"}, {{"KESTRAND", std::nullopt}, {"BBS", "C:\\BBS"}}));
}

TEST(Startup, WithoutVariablesTheProgramDirectoryIsUsed) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string copy = bbs.Host("BBS/zelk");
  std::filesystem::copy_file(ZELK_BINARY, copy);
  ExpectClosingReport(RunProgram(copy, bbs, {"/F"}, {{"KESTRAND", std::nullopt}}, "/"));
  // The build directory holds no CONFIG.KS.
  ExpectFatal(RunZelk(bbs, {"/F"}, {{"KESTRAND", std::nullopt}}), "Unable to open CONFIG.KS");
}

TEST(Startup, DirectoryOptionWithoutConfigEndsTheRun) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::filesystem::create_directories(bbs.Host("EMPTY"));
  // A listed file whose size differs from the disk: a /CS run would change it.
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("A.ZIP"), "a", -1, 5)});
  WriteBytes(bbs.Host("FILES/A.ZIP"), "twelve bytes");
  std::string before = ReadBytes(bbs.Host("BBS/AREA1.FB"));
  // /P: with CONFIG.KS wins over a wrong variable.
  ExpectClosingReport(RunZelk(bbs, {"/P:C:\\BBS\\", "/F"}, {{"KESTRAND", "C:\\EMPTY"}}));
  // Without CONFIG.KS there, the run ends: it never works on the BBS the
  // variable names instead.
  RunResult run = RunZelk(bbs, {"/P:c:\\empty", "/CS"});
  ExpectFatal(run, "Unable to open CONFIG.KS");
  EXPECT_EQ(ReadBytes(bbs.Host("BBS/AREA1.FB")), before);
  EXPECT_NE(run.Output.find("zelk: Unable to open CONFIG.KS: " + bbs.Host("EMPTY/CONFIG.KS") +
                            ": No such file or directory; looked at /P:C:\\EMPTY\\ (used), "
                            "KESTRAND=C:\\BBS (not used), KS (not set), BBS (not set), the program's directory "),
            std::string::npos)
      << run.Output;
}

// Each fatal error adds one line on standard error that names the host
// path behind the DOS name and the system's reason.
TEST(Startup, FatalErrorsNameTheHostPathOnStandardError) {
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    EnvChanges Env;
    const char* Remove;     // a file of the BBS removed first
    const char* Directory;  // a file of the BBS turned into a directory
    std::string Line;       // "@" stands for the drive's directory
  } cases[] = {
      {"variable names an empty place",
       {"/F"},
       {{"KESTRAND", "C:\\NOWHERE"}},
       nullptr,
       nullptr,
       "zelk: Unable to open CONFIG.KS: @NOWHERE/CONFIG.KS: No such file or directory; looked at /P: (not given), "
       "KESTRAND=C:\\NOWHERE (used), KS (not set), BBS (not set), the program's directory "},
      {"drive without its variable",
       {"/F"},
       {{"KESTRAND", "D:\\BBS"}, {"KS", "C:\\BBS"}},
       nullptr,
       nullptr,
       "zelk: Unable to open CONFIG.KS: drive D: has no ZELK_DRIVE_D variable; looked at /P: (not given), "
       "KESTRAND=D:\\BBS (used), KS=C:\\BBS (not used), BBS (not set)"},
      {"no FAREAS.DAT",
       {"/F"},
       {},
       "BBS/FAREAS.DAT",
       nullptr,
       "zelk: Unable to open FAREAS.DAT: @BBS/FAREAS.DAT: No such file or directory\n"},
      {"ARCHIVE.DAT a directory",
       {"/F"},
       {},
       nullptr,
       "BBS/ARCHIVE.DAT",
       "zelk: Unable to open ARCHIVE.DAT: @BBS/ARCHIVE.DAT: Is a directory\n"},
      {"no argument", {}, {}, nullptr, nullptr, "zelk: Invalid number of command line parameters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TestBbs bbs;
    WriteStandardBbs(bbs);
    if (c.Remove != nullptr) std::filesystem::remove(bbs.Host(c.Remove));
    if (c.Directory != nullptr) {
      std::filesystem::remove(bbs.Host(c.Directory));
      std::filesystem::create_directory(bbs.Host(c.Directory));
    }
    std::string line = c.Line;
    if (size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, bbs.Root + "/");
    RunResult run = RunZelk(bbs, c.Args, c.Env);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find(line), std::string::npos) << run.Output;
  }
}

TEST(Startup, DataPathWithoutBackslashMissesAreaFile) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteConfig(bbs, "C:\\BBS");
  ExpectFatal(RunZelk(bbs, {"/F"}), "Unable to open FAREAS.DAT");
}

// The words a Linux user tries show the help screen and end without an
// error, wherever they stand; no BBS is needed, none is touched.
TEST(Startup, HelpWordsShowTheHelpScreenWithExitCodeZero) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"/?"}, {"-?"}, {"-h"}, {"-H"}, {"--help"}, {"/E", "--HELP", "/S"}}) {
    SCOPED_TRACE(args.back());
    TestBbs bbs;
    RunResult run = RunZelk(bbs, args);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    ASSERT_EQ(run.Dump.size(), 4002u);
    EXPECT_EQ(ScreenText(run.Dump, 2, 3, 48), "ZELK v1.00 - Kestrand File Maintenance Utility");
    EXPECT_EQ(ScreenText(run.Dump, 6, 3, 28), "Syntax  - ZELK.EXE [options]");
    EXPECT_EQ(ScreenText(run.Dump, 20, 29), "/ID Import FILE_ID.DIZ    /IM Import missing files");
    EXPECT_EQ(ScreenText(run.Dump, 22), "");
    EXPECT_EQ(CursorRow(run.Dump), 22);
    EXPECT_EQ(run.Output.find("ERROR"), std::string::npos) << run.Output;
    size_t screen = run.Output.find("Syntax  - ZELK.EXE [options]");
    EXPECT_NE(screen, std::string::npos);
    // The long options, which the DOS screen does not know, in one line after it.
    size_t longOptions = run.Output.find("\nzelk: also --dry-run ");
    ASSERT_NE(longOptions, std::string::npos) << run.Output;
    EXPECT_GT(longOptions, screen);
    std::string line = run.Output.substr(longOptions + 1);
    for (const char* option :
         {"--dry-run", "--report=FILE", "--quiet", "--archivers=auto|builtin|commands", "--version"}) {
      EXPECT_NE(line.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  }
  // A fatal error shows the help screen without the line.
  TestBbs bbs;
  EXPECT_EQ(RunZelk(bbs, {}).Output.find("also --dry-run"), std::string::npos);
}

TEST(Startup, VersionIsOneLine) {
  TestBbs bbs;
  RunResult run = RunZelk(bbs, {"--version"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, "ZELK 1.00 - Kestrand File Maintenance Utility\n");
  // Other words are what they were: "/H" is no option and a run starts.
  WriteStandardBbs(bbs);
  ExpectClosingReport(RunZelk(bbs, {"/H"}));
}
