// RunOptions: what the command line asked for. Filled once before any BBS
// file is opened and only read afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "util/counted_string.h"

struct RunOptions {
  CountedString BbsDirectory;   // the directory that holds CONFIG.KS
  uint16_t FirstArea = 0;
  uint16_t LastArea = 65535;    // 65535: all areas, settled by configuration loading
  bool PackExtended = false;        // /E
  bool FormatDescriptions = false;  // /F
  bool ReimportDiz = false;         // /D
  bool CheckSizes = false;          // /CS
  bool CheckPoints = false;         // /CP
  bool CheckDates = false;          // /CD
  bool CheckOffline = false;        // /CO
  bool CapFirstLine = false;        // /DU
  bool SkipCdRom = true;            // /R turns it off
  bool StripColours = false;        // /CR
  bool ImportFilesBbs = false;      // /I
  bool ImportDiz = false;           // /ID
  bool ImportMissing = false;       // /IM
  bool DeleteFilesBbs = true;       // /IK turns it off
  CountedString UploaderName;       // /U:
  bool SortFiles = false;           // /S, /S:n,x
  uint8_t SortField = 0;            // 0 name, 1 size, 2 date, 3 downloads
  bool SortDescending = false;
};

extern RunOptions Options;

void SetDefaults();
// The first of the environment variables KESTRAND, KS and BBS that is set
// and not empty, else the program's own directory.
CountedString DefaultBbsDirectory();
// The directory a "/P:" option names, with its trailing backslash, when it
// holds a CONFIG.KS; otherwise the empty text (the option is passed over).
CountedString BbsDirectoryOption(const CountedString& path);
// The words of the command line, split at blanks and control characters as
// DOS splits them (quotes mean nothing).
std::vector<CountedString> CommandLineWords(int argc, char** argv);
// What a Linux user types to learn about a program: "/?", "-?", "-h" or
// "--help" anywhere on the line asks for the help screen, "--version" for
// the version line.
enum class InfoRequest { None, Help, Version };
InfoRequest RequestedInfo(const std::vector<CountedString>& words);
// Applies the words left to right; no word at all is a fatal error.
void ParseCommandLine(const std::vector<CountedString>& words);
