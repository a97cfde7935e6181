// The archiver table editor: what it writes is what the program reads.
#include <filesystem>

#include <gtest/gtest.h>

#include "bbsdata/archive_table.h"
#include "testlib/archives.h"
#include "testlib/bbs_builder.h"

using namespace testlib;
namespace fs = std::filesystem;

namespace {

const std::string Tool = (fs::path(ZELK_BINARY).parent_path() / "zelk-archivers").string();

RunResult Edit(const TestBbs& bbs, const std::vector<std::string>& args) {
  return RunProgram(Tool, bbs, args);
}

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

TEST(ZelkArchivers, RefusesWhatTheTableCannotHold) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  std::string before = ReadBytes(bbs.Host("BBS/ARCHIVE.DAT"));
  const std::vector<std::vector<std::string>> refused = {
      {"set", "0", "ZIP", "x ~AF"},  {"set", "11", "ZIP", "x ~AF"},
      {"set", "1", ".ZIP", "x ~AF"}, {"set", "1", "ZIPX", "x ~AF"},
      {"set", "1", "ZIP", std::string(240, 'x')},
      {"set", "1", "ZIP"},           {"frobnicate"}, {},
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
