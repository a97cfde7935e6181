/*
 * Turns argv into words for CLI11, then the outcome of parsing into an exit code or -1. ToolWords
 * comes first, so that the DOS-style spellings reach the parser as long options.
 */
#include "tool/tool_command_line.h"

#include <algorithm>

#include "host/process/terminal.h"
#include "util/name_match.h"
#include "util/version.h"

std::vector<std::string> ToolWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int a = 1; a < argc; ++a) {
    std::string word = argv[a];
    if (word == "/?" || word == "-?") {
      word = "--help";
    } else if (word.size() > 3 && SameIgnoringCase(std::string_view(word).substr(0, 3), "/p:")) {
      word = "--bbs=" + word.substr(3);
    }
    words.push_back(word);
  }
  return words;
}

int ParseToolWords(CLI::App& app, const std::vector<std::string>& words) {
  app.set_version_flag("--version", app.get_name() + " " ZELK_VERSION, "print the name and version");
  app.set_help_flag("-h,--help", "show this text");
  // CLI11 takes the words last first.
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  // The help and version exceptions derive from ParseError, so they are caught before it;
  // otherwise both would end as usage errors.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    WriteStdout(app.help());
    return ToolExitOk;
  } catch (const CLI::CallForVersion& version) {
    WriteStdout(std::string(version.what()) + "\n");
    return ToolExitOk;
  } catch (const CLI::ParseError& error) {
    return ToolFailure(app.get_name(), std::string(error.what()) + " (" + app.get_name() + " --help shows the options)",
                       ToolExitUsage);
  }
  // No exit code is negative, so -1 cannot be mistaken for one.
  return -1;
}

int ToolFailure(const std::string& program, const std::string& message, int exitCode) {
  WriteStderr(program + ": " + message + "\n");
  return exitCode;
}
