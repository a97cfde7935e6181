/*
 * Picks the BBS directory and words the account of that search. Both walk DirectoryVariables in
 * the same order, so the text agrees with the choice made.
 */
#include "bbsdata/bbs_directory.h"

#include "host/names/path_problem.h"
#include "host/process/system.h"
#include "util/dos_path_parts.h"

namespace {

constexpr const char* DirectoryVariables[] = {"KESTRAND", "KS", "BBS"};

// "KESTRAND=C:\BBS (used)"; label ends in what joins it to the value.
std::string Place(const std::string& label, const CountedString& value, bool& used) {
  // Drops the label's joining character: "KS=" becomes "KS (not set)".
  if (value.Empty()) return label.substr(0, label.size() - 1) + " (not set)";
  // The caller passes the same flag for every place, so the first non-empty one claims it: with KS
  // and BBS set but neither /P: nor KESTRAND, BBS shows "(not used)".
  std::string text = label + value.Str() + (used ? " (not used)" : " (used)");
  used = true;
  return text;
}

}  // namespace

CountedString DefaultBbsDirectory() {
  for (const char* name : DirectoryVariables) {
    CountedString value = GetEnvironment(name);
    if (!value.Empty()) return value;
  }
  return ProgramDirectory();
}

CountedString BbsDirectoryOption(const CountedString& path) { return AddBackslash(path); }

std::string BbsSearchText(const CountedString& chosen, const CountedString& givenOption) {
  std::string text = PathProblem(AddBackslash(chosen) + "CONFIG.KS") + "; looked at ";
  bool used = false;
  text += givenOption.Empty() ? "/P: (not given)" : Place("/P:", givenOption, used);
  for (const char* name : DirectoryVariables) {
    text += ", " + Place(std::string(name) + "=", GetEnvironment(name), used);
  }
  text += ", " + Place("the program's directory ", ProgramDirectory(), used);
  return text;
}
