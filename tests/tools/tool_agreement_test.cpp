// The operator's tools agree on their command line: --help on standard
// output with exit code 0, --version as "<program> <version>", a usage
// error as exit code 2 with one line on standard error, and "no BBS found"
// as exit code 3 with one line on standard error.
#include <filesystem>

#include <gtest/gtest.h>

#include "testlib/bbs_builder.h"
#include "testlib/run_apart.h"

using namespace testlib;
namespace fs = std::filesystem;

namespace {

struct Tool {
  std::string Name;
  std::vector<std::string> NoBbsArgs;  // a command that needs the BBS
};

const std::vector<Tool> Tools = {
    {"zelk-show", {}},         {"zelk-show", {"--check"}}, {"zelk-archivers", {"list"}}, {"zelk-files", {"unlisted"}},
    {"zelk-files", {"dupes"}},
};

ApartResult RunTool(const TestBbs& bbs, const std::string& tool, const std::vector<std::string>& args,
                    const EnvChanges& env = {}) {
  return RunApart((fs::path(ZELK_BINARY).parent_path() / tool).string(), bbs, args, env);
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(ToolsAgree, HelpVersionUsageErrorsAndNoBbs) {
  TestBbs bbs;  // holds no CONFIG.KS
  for (const Tool& tool : Tools) {
    SCOPED_TRACE(tool.Name);
    for (const char* word : {"--help", "-h", "/?", "-?"}) {
      ApartResult help = RunTool(bbs, tool.Name, {word});
      EXPECT_EQ(help.ExitCode, 0) << word;
      EXPECT_NE(help.Out.find("Usage: " + tool.Name + " [OPTIONS]"), std::string::npos) << help.Out;
      EXPECT_NE(help.Out.find("Exit codes: 0 done"), std::string::npos) << help.Out;
      EXPECT_EQ(help.Err, "");
    }
    ApartResult version = RunTool(bbs, tool.Name, {"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, tool.Name + " 1.00\n");

    for (std::vector<std::string> wrong : {std::vector<std::string>{"--no-such-option"}, {"--bbs"}}) {
      ApartResult usage = RunTool(bbs, tool.Name, wrong);
      EXPECT_EQ(usage.ExitCode, 2) << wrong[0];
      EXPECT_EQ(usage.Out, "");
      EXPECT_EQ(usage.Err.rfind(tool.Name + ": ", 0), 0u) << usage.Err;
      EXPECT_EQ(Lines(usage.Err), 1u) << usage.Err;
      EXPECT_NE(usage.Err.find("(" + tool.Name + " --help shows the options)"), std::string::npos);
    }

    for (const EnvChanges& env : {EnvChanges{{"KESTRAND", "C:\\NOWHERE"}}, EnvChanges{{"KESTRAND", "D:\\BBS"}}}) {
      ApartResult none = RunTool(bbs, tool.Name, tool.NoBbsArgs, env);
      EXPECT_EQ(none.ExitCode, 3) << none.Err;
      EXPECT_EQ(none.Out, "");
      EXPECT_EQ(none.Err.rfind(tool.Name + ": ", 0), 0u) << none.Err;
      EXPECT_EQ(Lines(none.Err), 1u) << none.Err;
      EXPECT_NE(none.Err.find("CONFIG.KS"), std::string::npos) << none.Err;
    }
    // /P: naming a place without CONFIG.KS is no BBS either, whatever KESTRAND says.
    std::vector<std::string> withOption = tool.NoBbsArgs;
    withOption.insert(withOption.begin(), "/P:C:\\NOWHERE");
    WriteStandardBbs(bbs);
    EXPECT_EQ(RunTool(bbs, tool.Name, withOption).ExitCode, 3);
    fs::remove(bbs.Host("BBS/CONFIG.KS"));
  }
}
