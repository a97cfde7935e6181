// What the operator's tools (zelk-show, zelk-archivers, ...) share on their
// command line, so that they agree: the exit codes, --help and --version,
// usage errors, the DOS-style words a ZELK operator types, and CLI11 doing
// the parsing.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "tool/tool_exit_codes.h"

// The words after the program name, with the DOS-style ones a ZELK
// operator types turned into their long forms: "/?" and "-?" into --help,
// "/P:DIR" (any letter case) into --bbs=DIR.
std::vector<std::string> ToolWords(int argc, char** argv);

// Parses the words with the tool's CLI11 description. --help writes the
// usage on standard output and --version "<program> <version>", both
// giving 0; a usage error writes one line on standard error and gives 2.
// -1 when the tool goes on with its work.
int ParseToolWords(CLI::App& app, const std::vector<std::string>& words);

// Writes "<program>: message" on standard error and gives the exit code.
int ToolFailure(const std::string& program, const std::string& message, int exitCode);
