// The BBS as zelk-files sees it: found the way every ZELK program finds it,
// every file opened for reading only. zelk-files never writes a listing,
// an extended description or the index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "host/record_file.h"
#include "util/counted_string.h"

struct FilesBbs {
  CountedString Directory;  // the one that holds CONFIG.KS, ending in "\"
  ConfigRecord Config;
  RecordFile AreaFile;      // FAREAS.DAT
  int64_t AreaCount = 0;
};

// Finds the BBS directory as every tool does (the given one, else KESTRAND,
// KS, BBS or the program's directory), reads CONFIG.KS and opens
// FAREAS.DAT; false, with a one-line message in error, when there is no
// BBS there to read.
bool OpenFilesBbs(const std::string& given, FilesBbs& bbs, std::string& error);
// Area k (0-based); false when it cannot be read.
bool ReadFilesArea(FilesBbs& bbs, int64_t k, AreaRecord& area);
// The areas the words name (a listing name in any letter case, or the
// number the status screen shows, from 1), in the order given; every area
// when there are no words. False with a message for a word that names none.
bool SelectAreas(FilesBbs& bbs, const std::vector<std::string>& words, std::vector<int64_t>& areas,
                 std::string& error);
// "area 2 (GAMES)", for messages.
std::string AreaLabel(int64_t k, const AreaRecord& area);

// Records of a record file read in runs, for walks over whole files.
struct RecordRunReader {
  RecordFile* File = nullptr;
  uint32_t RecordSize = 0;
  std::vector<uint8_t> Buffer;
  int64_t First = 0;   // record number of the first record in Buffer
  int64_t Held = 0;    // records in Buffer
  int64_t Next = 0;    // the record the next call returns
  int Error = 0;       // the DOS error that ended the walk early, if any
};
void BeginRecordRun(RecordRunReader& reader, RecordFile& file, uint32_t recordSize);
// The bytes of the next record, or null at the end of the file (or at a
// read failure, which Error then names).
const uint8_t* NextRunRecord(RecordRunReader& reader);
