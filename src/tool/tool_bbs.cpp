#include "tool/tool_bbs.h"

#include "bbsdata/bbs_directory.h"
#include "checked/paths.h"
#include "host/path_problem.h"

CountedString ToolBbsDirectory(const std::string& given) {
  return AddBackslash(given.empty() ? DefaultBbsDirectory() : BbsDirectoryOption(CountedString(given)));
}

std::string NoBbsText(const CountedString& directory) {
  return "no CONFIG.KS in " + directory.Str() + " (" + PathProblem(directory + "CONFIG.KS") + ")";
}
