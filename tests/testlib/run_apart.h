// Runs a program with its standard output and standard error kept apart,
// for the tools, whose messages and warnings go to standard error.
#pragma once

#include <string>
#include <vector>

#include "testlib/bbs_builder.h"

namespace testlib {

struct ApartResult {
  int ExitCode = -1;
  std::string Out, Err;
};

// As RunProgram, standard error written to a file of the BBS's root and
// read back.
inline ApartResult RunApart(const std::string& binary, const TestBbs& bbs, const std::vector<std::string>& args,
                            const EnvChanges& env = {}) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>\"$ERR_FILE\"", binary};
  shell.insert(shell.end(), args.begin(), args.end());
  EnvChanges all = env;
  all["ERR_FILE"] = bbs.Host("stderr.txt");
  RunResult run = RunProgram("/bin/sh", bbs, shell, all);
  return {run.ExitCode, run.Output, ReadBytes(bbs.Host("stderr.txt"))};
}

}  // namespace testlib
