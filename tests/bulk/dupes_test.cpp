// zelk-files dupes run as a program: files of equal contents across the
// areas, grouped, and the files that only look alike left apart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "bulk/files_run.h"
#include "testlib/bbs_builder.h"

namespace {

using namespace testlib;
using filestest::FilesRun;
using filestest::LinesWith;
using filestest::RunFiles;
using nlohmann::json;

// ONE in FILES/ONE, TWO in FILES/TWO, and THREE, a second area over the
// directory of ONE; each listing the names given.
void WriteListedAreas(const TestBbs& bbs, const std::vector<std::vector<std::string>>& listed) {
  WriteStandardBbs(bbs, {AreaSpec{"One", "ONE", "C:\\FILES\\ONE\\", "C:\\BBS\\", 0},
                         AreaSpec{"Two", "TWO", "C:\\FILES\\TWO\\", "C:\\BBS\\", 0},
                         AreaSpec{"Three", "THREE", "C:\\FILES\\ONE\\", "C:\\BBS\\", 0}});
  const char* names[] = {"ONE", "TWO", "THREE"};
  for (size_t k = 0; k < 3; ++k) {
    std::vector<FileRecord> records;
    for (const std::string& name : listed[k]) records.push_back(MakeFileRecord(BlankFilled(name), "d"));
    WriteRecords(bbs.Host(std::string("BBS/") + names[k] + ".FB"), records);
  }
}

TEST(FilesDupes, EqualContentsAreGroupedAcrossAreas) {
  TestBbs bbs;
  WriteListedAreas(
      bbs,
      {{"A.ZIP", "SAMESIZE.ZIP", "SHARED.ZIP", "UNIQUE.ZIP"}, {"COPY.ZIP", "OTHER.ZIP", "COPY2.ZIP"}, {"SHARED.ZIP"}});
  std::string contents(300000, 'a');
  std::string other = contents;
  other[299999] = 'b';  // the same size, equal up to the last byte
  WriteBytes(bbs.Host("FILES/ONE/a.zip"), contents);
  WriteBytes(bbs.Host("FILES/TWO/copy.zip"), contents);
  WriteBytes(bbs.Host("FILES/TWO/COPY2.ZIP"), contents);
  WriteBytes(bbs.Host("FILES/ONE/samesize.zip"), other);
  WriteBytes(bbs.Host("FILES/TWO/other.zip"), "a different size");
  WriteBytes(bbs.Host("FILES/ONE/shared.zip"), "listed by two areas");
  WriteBytes(bbs.Host("FILES/ONE/unique.zip"), "x");

  FilesRun text = RunFiles(bbs, {"dupes"});
  EXPECT_EQ(text.ExitCode, 1) << text.Err;
  EXPECT_EQ(text.Out,
            "3 files of 300000 bytes with the same contents:\n"
            "  area 1 ONE  A.ZIP  " +
                bbs.Host("FILES/ONE/a.zip") +
                "\n"
                "  area 2 TWO  COPY.ZIP  " +
                bbs.Host("FILES/TWO/copy.zip") +
                "\n"
                "  area 2 TWO  COPY2.ZIP  " +
                bbs.Host("FILES/TWO/COPY2.ZIP") +
                "\n"
                "2 files of 19 bytes with the same contents:\n"
                "  area 1 ONE  SHARED.ZIP  " +
                bbs.Host("FILES/ONE/shared.zip") +
                "\n"
                "  area 3 THREE  SHARED.ZIP  " +
                bbs.Host("FILES/ONE/shared.zip") +
                "\n"
                "2 groups of files with the same contents.\n");
  EXPECT_EQ(text.Err, "");

  json groups = json::parse(RunFiles(bbs, {"dupes", "--json"}).Out);
  ASSERT_EQ(groups.size(), 2u);
  // The areas numbered as in the text and on the screen; the position is what /#: takes.
  EXPECT_EQ(groups[0][1], json({{"area", 2},
                                {"position", 1},
                                {"listing", "TWO"},
                                {"name", "COPY    .ZIP"},
                                {"path", bbs.Host("FILES/TWO/copy.zip")},
                                {"size", 300000}}));
  EXPECT_EQ(groups[1][1]["area"], 3);
  EXPECT_EQ(groups[1][1]["position"], 2);
}

// A file that is not there, or not a file, is named and the rest goes on.
TEST(FilesDupes, MissingAndStrangeFilesAreNamedAndPassedOver) {
  TestBbs bbs;
  WriteListedAreas(bbs, {{"A.ZIP", "B.ZIP", "GONE.ZIP", "DIR.ZIP"}, {}, {}});
  std::vector<FileRecord> records = ReadRecords<FileRecord>(bbs.Host("BBS/ONE.FB"));
  records.push_back(MakeFileRecord(BlankFilled("OFFLINE.ZIP"), "not on disk and flagged so"));
  records.back().SetFlags(FlagOffline);
  WriteRecords(bbs.Host("BBS/ONE.FB"), records);
  WriteBytes(bbs.Host("FILES/ONE/a.zip"), "same");
  WriteBytes(bbs.Host("FILES/ONE/b.zip"), "same");
  std::filesystem::create_directories(bbs.Host("FILES/ONE/dir.zip"));
  FilesRun run = RunFiles(bbs, {"dupes"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Out.find("2 files of 4 bytes with the same contents:"), std::string::npos) << run.Out;
  EXPECT_EQ(LinesWith(run.Err, "C:\\FILES\\ONE\\GONE.ZIP is not on disk"), 1) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "dir.zip is not a regular file"), 1) << run.Err;
  EXPECT_EQ(run.Err.find("OFFLINE"), std::string::npos);

  // A host name that is no UTF-8 still gives JSON, its byte replaced.
  WriteListedAreas(bbs, {{"CAF\x82.ZIP", "B.ZIP"}, {}, {}});
  WriteBytes(bbs.Host("FILES/ONE/caf\x82.zip"), "same");
  json groups = json::parse(RunFiles(bbs, {"dupes", "--json"}).Out);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0][0]["name"], "CAF\u00e9    .ZIP");
  EXPECT_EQ(groups[0][0]["path"], bbs.Host("FILES/ONE/caf") + "\ufffd.zip");

  TestBbs none;
  WriteListedAreas(none, {{"A.ZIP"}, {}, {}});
  WriteBytes(none.Host("FILES/ONE/a.zip"), "alone");
  FilesRun clean = RunFiles(none, {"dupes"});
  EXPECT_EQ(clean.ExitCode, 0) << clean.Err;
  EXPECT_EQ(clean.Out, "No two listed files have the same contents.\n");
}

}  // namespace
