// Where the operator's tools find the BBS: as zelk does, the directory
// given (--bbs, /P:) or else the default, with no falling back from a
// given one that holds no CONFIG.KS. The tools read it only: every file is
// opened for reading.
#pragma once

#include <cstdint>
#include <string>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "host/files/record_file.h"
#include "util/counted_string.h"

// The BBS directory, ending in "\".
CountedString ToolBbsDirectory(const std::string& given);
// "no CONFIG.KS in C:\BBS\ (HOSTPATH: REASON)", for the exit with code 3.
std::string NoBbsText(const CountedString& directory);

// Reads the CONFIG.KS of that name into config: 0 or the DOS error.
int ReadToolConfig(const CountedString& name, ConfigRecord& config);

struct ToolBbs {
  CountedString Directory;  // the one that holds CONFIG.KS, ending in "\"
  ConfigRecord Config;
  RecordFile AreaFile;  // FAREAS.DAT
  int64_t AreaCount = 0;
};

// Finds the BBS directory, reads CONFIG.KS and opens FAREAS.DAT; false,
// with a one-line message in error, when there is no BBS there to read.
bool OpenToolBbs(const std::string& given, ToolBbs& bbs, std::string& error);
// Area k (0-based); false when it cannot be read.
bool ReadToolArea(ToolBbs& bbs, int64_t k, AreaRecord& area);
// The area a word names: its number as the status screen shows it (from 1)
// or its listing name in any letter case; -1 when none does.
int64_t FindToolArea(ToolBbs& bbs, const std::string& word);
