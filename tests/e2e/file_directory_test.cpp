// An area whose file directory is not there: a drive without its variable,
// a directory that is missing. Its records are treated as ever (every file
// missing), and a warning says why, on standard error and in the report.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testlib/bbs_builder.h"
#include "testlib/run_apart.h"

using namespace testlib;

namespace {

struct Case {
  const char* What;
  std::string FilePath;
  std::vector<std::string> Args;
  std::string Warning;  // "" for none; "@" stands for the drive's directory
};

}  // namespace

TEST(FileDirectory, AMissingDirectoryIsWarnedAboutAndItsFilesGoOffline) {
  const Case cases[] = {
      {"drive without its variable",
       "D:\\FILES\\",
       {"/CO"},
       "the file directory D:\\FILES\\ is not there (drive D: has no ZELK_DRIVE_D variable): its files count as "
       "missing"},
      {"missing directory",
       "C:\\GONE\\",
       {"/CS", "/CO"},
       "the file directory C:\\GONE\\ is not there (@GONE/: No such file or directory): its files count as missing"},
      {"a file where the directory should be",
       "C:\\PLAIN\\",
       {"/I"},
       "the file directory C:\\PLAIN\\ is not there (@PLAIN/: Not a directory): its files count as missing"},
      {"options that do not look at the files", "C:\\GONE\\", {"/S", "/F"}, ""},
      {"the directory is there", "C:\\FILES\\", {"/CO"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TestBbs bbs;
    WriteStandardBbs(bbs, {AreaSpec{"Area", "AREA1", c.FilePath, "C:\\BBS\\", 0}});
    WriteBytes(bbs.Host("PLAIN"), "a file, not a directory");
    WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord(BlankFilled("A.ZIP"), "a")});
    WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
    WriteBytes(bbs.Host("FILES/a.zip"), "x");
    std::vector<std::string> args = c.Args;
    args.push_back("--report=" + bbs.Host("report.json"));
    ApartResult run = RunApart(ZELK_BINARY, bbs, args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::string warning = c.Warning;
    if (size_t at = warning.find('@'); at != std::string::npos) warning.replace(at, 1, bbs.Root + "/");
    nlohmann::json report = nlohmann::json::parse(ReadBytes(bbs.Host("report.json")));
    const nlohmann::json& warnings = report["areas"][0]["warnings"];
    if (warning.empty()) {
      EXPECT_EQ(run.Err.find("warning: area"), std::string::npos) << run.Err;
      EXPECT_TRUE(warnings.empty()) << warnings.dump();
      continue;
    }
    EXPECT_NE(run.Err.find("zelk: warning: area 1 (AREA1): " + warning + "\n"), std::string::npos) << run.Err;
    EXPECT_EQ(warnings, nlohmann::json::array({warning}));
    // The records are treated as ever: the file is missing, so /CO flags it.
    if (c.Args[0] == "/CO") {
      EXPECT_EQ(ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"))[0].Flags() & FlagOffline, FlagOffline);
    }
  }
}
