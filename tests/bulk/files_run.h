// Runs the real zelk-files on a test BBS with its standard output and
// standard error kept apart, as an operator's redirection would.
#pragma once

#include <string>
#include <vector>

#include "testlib/bbs_builder.h"
#include "testlib/temp_dir.h"

namespace filestest {

struct FilesRun {
  int ExitCode = -1;
  std::string Out;  // standard output
  std::string Err;  // standard error
};

// zelk-files with the arguments, ZELK_DRIVE_C=Root, KESTRAND=C:\BBS, TZ=UTC;
// crash tests run its copy with the fault switch (ZELK_FILES_FAULTS_BINARY).
inline FilesRun RunFiles(const testlib::TestBbs& bbs, const std::vector<std::string>& args,
                         const testlib::EnvChanges& env = {}, const char* binary = ZELK_FILES_BINARY) {
  testlib::TempDir errDir("zelk-files-err");  // outside the BBS, whose tree tests compare
  std::string errPath = errDir.Path("stderr");
  std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" 2>\"$ZELK_FILES_ERR\"", binary};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  testlib::EnvChanges withErr = env;
  withErr["ZELK_FILES_ERR"] = errPath;
  testlib::RunResult run = testlib::RunProgram("/bin/sh", bbs, shellArgs, withErr);
  FilesRun result;
  result.ExitCode = run.ExitCode;
  result.Out = run.Output;
  result.Err = testlib::HostFileExists(errPath) ? testlib::ReadBytes(errPath) : "";
  return result;
}

// The number of lines of text that hold the piece.
inline int LinesWith(const std::string& text, const std::string& piece) {
  int count = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find(piece) != std::string::npos) ++count;
    start = end + 1;
  }
  return count;
}

// The first line of text that holds the piece, or "".
inline std::string LineWith(const std::string& text, const std::string& piece) {
  size_t at = text.find(piece);
  if (at == std::string::npos) return "";
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, text.find('\n', at) - start);
}

}  // namespace filestest
