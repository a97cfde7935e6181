// Host text for the POSIX shell that runs the archivers: file names are
// put into a command line only as quoted words, so that no name, whatever
// characters an uploader gave it, can change what the shell runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/counted_string.h"

// The device that swallows an archiver's screen output.
constexpr const char* HostNullDevice = "/dev/null";

// One word for the shell that stands for exactly the given bytes: single
// quotes around it, each single quote inside written as '\''. Pure.
std::string ShellQuote(std::string_view text);

// The host path of a DOS path as one quoted shell word. A relative path
// starts with "./", so that neither the shell's program search nor a
// program's option parsing takes it for something else; asDirectory adds
// the trailing '/' a directory argument carries. Empty when the path does
// not resolve (a drive without its variable, a missing directory): such a
// path names nothing, and is never handed on under another meaning.
std::string ShellPathWord(const CountedString& dosPath, bool asDirectory = false);

// The same for the archive an archiver is to read; empty as well when the
// host path holds '[', '*' or '?', which archivers (unzip) expand as
// wildcards even inside quotes, so that another archive would be read.
std::string ArchiveShellWord(const CountedString& dosPath);

// The shell word of a host path, with the "./" of a relative one.
std::string HostPathWord(std::string path, bool asDirectory = false);

// True for a word the shell runs itself or reads as syntax when it comes
// first (cd, read, if, ...): no program of that name is looked for.
bool ShellOwnWord(const std::string& word);

// The words of a command line that needs no shell to run: plain words and
// single-quoted text (as ShellQuote writes it), separated by blanks, and
// at most a final "> /dev/null" (then toNull is set). False for anything
// else the shell would give a meaning (other quotes, $, wildcards, ~,
// ;, |, &, other redirections, a variable assignment, a
// builtin or keyword as the program), so that the line is run by the
// shell; true means that starting words[0] with words as its arguments
// does what the shell would do.
bool PlainCommandWords(std::string_view line, std::vector<std::string>& words, bool& toNull);
