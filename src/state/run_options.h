// RunOptions: what the command line asked for. Filled once before any BBS
// file is opened and only read afterwards.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

// Which extracts the description files of an archive type: by default the
// built-in reader where the configured command names a program that is not
// on the host, else the command (--archivers=auto); the built-in reader for
// every type it reads (builtin); always the command (commands).
enum class ArchiverMode { Auto, BuiltIn, Commands };

struct RunOptions {
  CountedString BbsDirectory;    // the directory that holds CONFIG.KS
  CountedString GivenDirectory;  // the last /P: directory (BbsDirectoryOption), empty when none
  uint16_t FirstArea = 0;
  uint16_t LastArea = 65535;        // 65535: all areas, settled by configuration loading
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
  ArchiverMode Archivers = ArchiverMode::Auto;  // --archivers=
};

// Whether any of the checks against the files on disk (/CO /CS /CD /CP) is on.
inline bool AnyFileCheck(const RunOptions& options) {
  return options.CheckOffline || options.CheckSizes || options.CheckDates || options.CheckPoints;
}

// The defaults before the command line is read: every area of the BBS that
// the environment names, no operation asked for.
RunOptions DefaultOptions();
