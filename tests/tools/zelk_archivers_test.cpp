// The archiver table editor: what it writes is what the program reads.
#include <filesystem>

#include <gtest/gtest.h>

#include "bbsdata/archive_table.h"
#include "testlib/archives.h"
#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"
#include "testlib/run_apart.h"

using namespace testlib;
namespace fs = std::filesystem;

namespace {

const std::string Tool = (fs::path(ZELK_BINARY).parent_path() / "zelk-archivers").string();
// The copy with the fault switch, for the crash tests.
const std::string FaultsTool = (fs::path(ZELK_BINARY).parent_path() / "zelk-archivers-faults").string();

RunResult Edit(const TestBbs& bbs, const std::vector<std::string>& args) { return RunProgram(Tool, bbs, args); }

ArchiverTableRecord ReadTable(const std::string& path) {
  ArchiverTableRecord table;
  std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.size(), ArchiverTableRecord::Size);
  std::copy_n(bytes.begin(), std::min(bytes.size(), table.Bytes.size()), table.Bytes.begin());
  return table;
}

}  // namespace

TEST(ZelkArchivers, SetsListsAndClearsEntriesInPlace) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string path = bbs.Host("BBS/ARCHIVE.DAT");
  // The BBS's own settings around the fields survive every edit.
  std::string bytes = ReadBytes(path);
  for (size_t k = 0; k < 10; ++k) bytes[k * 347 + 200] = char(0x5A);
  WriteBytes(path, bytes);

  const std::string zip = "unzip -o -j -C -qq ~AF ~AI -d ~AP";
  ASSERT_EQ(Edit(bbs, {"set", "1", "ZIP", zip}).ExitCode, 0);
  ASSERT_EQ(Edit(bbs, {"set", "4", "arj", "arj e -y ~AF ~AP ~AI"}).ExitCode, 0);
  ASSERT_EQ(Edit(bbs, {"off", "4"}).ExitCode, 0);
  ArchiverTableRecord table = ReadTable(path);
  EXPECT_TRUE(table.Active(1));
  EXPECT_EQ(table.Extension(1), "ZIP");
  EXPECT_EQ(table.ExtractCommand(1), zip);
  EXPECT_FALSE(table.Active(4));
  EXPECT_EQ(table.Extension(4), "arj");
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(table.Bytes[k * 347 + 200], 0x5A);

  RunResult list = Edit(bbs, {"list"});
  EXPECT_EQ(list.ExitCode, 0);
  EXPECT_NE(list.Output.find(" 1  on   ZIP  " + zip + "\n"), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find(" 4  off  arj  arj e -y ~AF ~AP ~AI\n"), std::string::npos);
  EXPECT_NE(list.Output.find(" 2  -\n"), std::string::npos);

  ASSERT_EQ(Edit(bbs, {"on", "4"}).ExitCode, 0);
  EXPECT_TRUE(ReadTable(path).Active(4));
  ASSERT_EQ(Edit(bbs, {"clear", "1"}).ExitCode, 0);
  table = ReadTable(path);
  EXPECT_FALSE(table.Active(1));
  EXPECT_TRUE(table.Extension(1).Empty());
  EXPECT_TRUE(table.ExtractCommand(1).Empty());
}

// Below each entry in use, list says what zelk uses for it on this host:
// the built-in reader for a DOS command of a type it reads, the command
// where its program is here, and the command that cannot run for a type
// the reader does not read.
TEST(ZelkArchivers, ListSaysWhatZelkUsesOnThisHost) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  ASSERT_EQ(Edit(bbs, {"set", "1", "ZIP", "PKUNZIP -o ~AF ~AI ~AP"}).ExitCode, 0);
  ASSERT_EQ(Edit(bbs, {"set", "2", "ARJ", "ARJ.EXE e ~AF ~AP ~AI"}).ExitCode, 0);
  ASSERT_EQ(Edit(bbs, {"set", "3", "LZH", "sh -c 'exit 1' ~AF"}).ExitCode, 0);
  ASSERT_EQ(Edit(bbs, {"set", "4", "RAR", "RAR e ~AF"}).ExitCode, 0);
  ASSERT_EQ(Edit(bbs, {"off", "4"}).ExitCode, 0);
  struct Case {
    std::string Mode;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"auto",
       {" 1  on   ZIP  PKUNZIP -o ~AF ~AI ~AP\n      uses built-in reader (PKUNZIP is not on this host)\n",
        " 2  on   ARJ  ARJ.EXE e ~AF ~AP ~AI\n      uses the command, which cannot run: ARJ.EXE is not on this "
        "host and the built-in reader does not read the type\n",
        " 3  on   LZH  sh -c 'exit 1' ~AF\n      uses the command\n", " 4  off  RAR  RAR e ~AF\n 5  -\n"}},
      {"builtin",
       {"      uses built-in reader (--archivers=builtin)\n 2",
        "      uses built-in reader (--archivers=builtin)\n 4"}},
      {"commands",
       {"ZIP  PKUNZIP -o ~AF ~AI ~AP\n      uses the command, which cannot run: PKUNZIP is not on this host "
        "(--archivers=commands)\n",
        "LZH  sh -c 'exit 1' ~AF\n      uses the command (--archivers=commands)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    RunResult list = Edit(bbs, {"list", "--archivers=" + c.Mode});
    EXPECT_EQ(list.ExitCode, 0);
    for (const std::string& line : c.Lines) EXPECT_NE(list.Output.find(line), std::string::npos) << list.Output;
  }
  EXPECT_EQ(Edit(bbs, {"list"}).Output, Edit(bbs, {"list", "--archivers=auto"}).Output);
  EXPECT_EQ(Edit(bbs, {"list", "--archivers=dos"}).ExitCode, 2);
}

TEST(ZelkArchivers, RefusesWhatTheTableCannotHold) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string before = ReadBytes(bbs.Host("BBS/ARCHIVE.DAT"));
  const std::vector<std::vector<std::string>> refused = {
      {"set", "0", "ZIP", "x ~AF"},
      {"set", "11", "ZIP", "x ~AF"},
      {"set", "1", ".ZIP", "x ~AF"},
      {"set", "1", "ZIPX", "x ~AF"},
      {"set", "1", "ZIP", std::string(240, 'x')},
      {"set", "1", "ZIP"},
      {"frobnicate"},
      {},
  };
  for (const auto& args : refused) {
    EXPECT_NE(Edit(bbs, args).ExitCode, 0) << (args.empty() ? "" : args[0]);
  }
  EXPECT_EQ(ReadBytes(bbs.Host("BBS/ARCHIVE.DAT")), before);
  // 239 characters fit.
  EXPECT_EQ(Edit(bbs, {"set", "1", "ZIP", "~AF" + std::string(236, 'x')}).ExitCode, 0);
}

TEST(ZelkArchivers, ATableMadeByTheToolDrivesTheImport) {
  if (!CanUse("ZIP")) GTEST_SKIP() << "zip or unzip is not installed";
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string path = bbs.Host("BBS/ARCHIVE.DAT");
  fs::remove(path);
  // A missing table is made by "set", given by name.
  ASSERT_EQ(Edit(bbs, {"-f", path, "set", "2", "ZIP", ExtractTemplate("ZIP")}).ExitCode, 0);
  EXPECT_EQ(fs::file_size(path), ArchiverTableRecord::Size);
  MakeArchive("ZIP", bbs.Host("FILES/A.ZIP"), {{"FILE_ID.DIZ", "From the tool's table\r\n"}});
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("A.ZIP"), "Old")});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  RunResult run = RunProgram(CopyProgram(bbs), bbs, {"/D"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"))[0].Description(), "From the tool's table");
}

namespace {

ApartResult EditApart(const TestBbs& bbs, const std::vector<std::string>& args) { return RunApart(Tool, bbs, args); }

}  // namespace

// Texts are typed in UTF-8 and stored in code page 437, one byte a
// character; what the code page cannot hold, and control characters, are
// refused before anything is written.
TEST(ZelkArchivers, TakesUtf8AsCodePage437AndRefusesWhatItCannotHold) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string path = bbs.Host("BBS/ARCHIVE.DAT");
  ASSERT_EQ(Edit(bbs, {"set", "1", "Z\u00efP", "\u00fcnzip -o ~AF ~AI -d ~AP"}).ExitCode, 0);
  ArchiverTableRecord table = ReadTable(path);
  EXPECT_EQ(table.Extension(1), "Z\x8BP");  // three characters: 0x8B is the diaeresis i
  EXPECT_EQ(table.ExtractCommand(1), "\x81nzip -o ~AF ~AI -d ~AP");
  EXPECT_NE(Edit(bbs, {"list"}).Output.find(" 1  on   Z\u00efP  \u00fcnzip -o ~AF"), std::string::npos);

  std::string before = ReadBytes(path);
  struct Refused {
    std::string Extension, Template, Message;
  } refused[] = {
      {"ZIP", "", "the template is empty"},
      {"ZIP", "   ", "the template is empty"},
      {"ZIP", "unzip\t~AF", "template: a control character (\\x09)"},
      {"ZIP", "unzip ~AF\x01", "template: a control character (\\x01)"},
      {"ZIP", "unzip ~AF \x7f", "template: a control character (\\x7F)"},
      {"Z\u20acP", "unzip ~AF", "extension: \"\u20ac\" is not in code page 437"},
      {"Z\u00cfP", "unzip ~AF", "extension: \"\u00cf\" is not in code page 437"},
      {"ZIP", "unzip \xff~AF", "template: not UTF-8 text (byte \\xFF)"},
      {"Z\nP", "unzip ~AF", "extension: a control character (\\x0A)"},
      {"ZIP", "~AF" + std::string(237, 'x'), "template longer than 239 characters"},
  };
  for (const Refused& r : refused) {
    ApartResult run = EditApart(bbs, {"set", "2", r.Extension, r.Template});
    EXPECT_EQ(run.ExitCode, 2) << r.Message;
    EXPECT_EQ(run.Err, "zelk-archivers: " + r.Message + "\n");
  }
  EXPECT_EQ(ReadBytes(path), before);
  // 239 characters of code page 437 fit, however many bytes UTF-8 took.
  std::string wide;
  for (int i = 0; i < 236; ++i) wide += "\u00e9";
  EXPECT_EQ(Edit(bbs, {"set", "2", "ZIP", "~AF" + wide}).ExitCode, 0);
  EXPECT_EQ(ReadTable(path).ExtractCommand(2).Size(), 239);
}

// A table that another program wrote with control bytes in it is listed
// with those bytes escaped, so that the terminal never receives them.
TEST(ZelkArchivers, ListShowsControlBytesEscaped) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string path = bbs.Host("BBS/ARCHIVE.DAT");
  ArchiverTableRecord table = ReadTable(path);
  table.SetActive(3, true);
  table.SetExtension(3,
                     "A\x1b"
                     "B");
  table.SetExtractCommand(3, "arj e\x1b[2J\x07 ~AF");
  WriteBytes(path, std::string(reinterpret_cast<const char*>(table.Bytes.data()), table.Bytes.size()));
  RunResult list = Edit(bbs, {"list"});
  EXPECT_EQ(list.ExitCode, 0);
  EXPECT_NE(list.Output.find(" 3  on   A\\x1BB  arj e\\x1B[2J\\x07 ~AF\n"), std::string::npos) << list.Output;
  for (char c : list.Output) EXPECT_TRUE(c == '\n' || static_cast<uint8_t>(c) >= 0x20) << int(c);
}

// ZELK uses the highest-numbered active entry of an extension, compared in
// any letter case: setting or switching on an entry beside another active
// one of the same extension says which of the two is left unused.
TEST(ZelkArchivers, WarnsWhenAnEntryShadowsOrIsShadowed) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  EXPECT_EQ(EditApart(bbs, {"set", "3", "ZIP", "unzip ~AF"}).Err, "");
  ApartResult above = EditApart(bbs, {"set", "7", "ZIP", "unzip -o ~AF"});
  EXPECT_EQ(above.ExitCode, 0);
  EXPECT_EQ(above.Err, "zelk-archivers: warning: entry 7 (ZIP) shadows active entry 3, which zelk no longer uses\n");
  ApartResult below = EditApart(bbs, {"set", "5", "ZIP", "unzip -q ~AF"});
  EXPECT_EQ(below.Err,
            "zelk-archivers: warning: entry 5 (ZIP) shadows active entry 3, which zelk no longer uses\n"
            "zelk-archivers: warning: entry 5 (ZIP) is shadowed by active entry 7, which zelk uses for .ZIP\n");
  // An entry switched off shadows nothing.
  EXPECT_EQ(EditApart(bbs, {"off", "7"}).Err, "");
  EXPECT_EQ(EditApart(bbs, {"off", "5"}).Err, "");
  // Another letter case is the same extension.
  EXPECT_EQ(EditApart(bbs, {"set", "9", "zip", "unzip ~AF"}).Err,
            "zelk-archivers: warning: entry 9 (zip) shadows active entry 3, which zelk no longer uses\n");
  ApartResult on = EditApart(bbs, {"on", "7"});
  EXPECT_EQ(on.Err,
            "zelk-archivers: warning: entry 7 (ZIP) shadows active entry 3, which zelk no longer uses\n"
            "zelk-archivers: warning: entry 7 (ZIP) is shadowed by active entry 9, which zelk uses for .ZIP\n");
  const ArchiverTableRecord table = ReadTable(bbs.Host("BBS/ARCHIVE.DAT"));
  EXPECT_EQ(FindArchiver(table, ".ZIP"), 9);
  EXPECT_EQ(FindArchiver(table, ".zip"), 9);
}

// Killed at any change, failing at it as on a full disk, or losing the
// power there, an edit leaves the table as it was or as asked, never
// between; so does the making of a new table, which leaves none, an empty
// one or the one asked for, never a short ARCHIVE.DAT for zelk to stumble
// on.
TEST(ZelkArchivers, EveryWriteIsWholeWhenCutShort) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string path = bbs.Host("BBS/ARCHIVE.DAT");
  const std::vector<std::string> edit = {"set", "4", "7Z", "7z e -y ~AF"};
  for (bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "a new table" : "an edit");
    if (fresh) fs::remove(path);
    // A new table is made empty, whole, before the entry is written in it.
    std::string before = fresh ? std::string(ArchiverTableRecord::Size, '\0') : ReadBytes(path);
    std::string countFile = bbs.Host("changes");
    ASSERT_EQ(RunProgram(FaultsTool, bbs, edit, {{"ZELK_FAULT", "count:" + countFile}}).ExitCode, 0);
    std::string after = ReadBytes(path);
    int64_t changes = std::stoll(ReadBytes(countFile));
    EXPECT_GE(changes, fresh ? 4 : 2);
    for (int64_t n = 1; n <= changes; ++n) {
      // A power loss there too: what no flush made durable is lost, also
      // (datalost) the data alone while the names survive.
      for (const std::string& fault :
           {KillAt(n), FailAt(n, 101), "powerloss:" + std::to_string(n), "datalost:" + std::to_string(n)}) {
        SCOPED_TRACE(fault);
        if (fresh) {
          fs::remove(path);
        } else {
          WriteBytes(path, before);
        }
        RunProgram(FaultsTool, bbs, edit, {{"ZELK_FAULT", fault}});
        if (HostFileExists(path)) {
          std::string now = ReadBytes(path);
          EXPECT_TRUE(now == after || now == before) << now.size() << " bytes";
        }
        // Run again undisturbed, the edit ends as asked.
        ASSERT_EQ(RunProgram(Tool, bbs, edit).ExitCode, 0);
        EXPECT_EQ(ReadBytes(path), after);
      }
    }
  }
}
