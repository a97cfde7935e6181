// What zelk-files asks of the BBS beyond what every tool does
// (tool/tool_bbs.h): the areas its words name, and whole files read in
// runs. zelk-files never writes a listing, an extended description or the
// index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/area_file.h"
#include "host/files/record_file.h"
#include "tool/tool_bbs.h"

// The areas the words name (a listing name in any letter case, or the
// number the status screen shows, from 1), in the order given; every area
// when there are no words. False with a message for a word that names none.
bool SelectAreas(ToolBbs& bbs, const std::vector<std::string>& words, std::vector<int64_t>& areas, std::string& error);
// "area 2 (GAMES)", for messages.
std::string AreaLabel(int64_t k, const AreaRecord& area);

// Records of a record file read in runs, for walks over whole files.
struct RecordRunReader {
  RecordFile* File = nullptr;
  uint32_t RecordSize = 0;
  std::vector<uint8_t> Buffer;
  int64_t First = 0;  // record number of the first record in Buffer
  int64_t Held = 0;   // records in Buffer
  int64_t Next = 0;   // the record the next call returns
  int Error = 0;      // the DOS error that ended the walk early, if any
};
void BeginRecordRun(RecordRunReader& reader, RecordFile& file, uint32_t recordSize);
// The bytes of the next record, or null at the end of the file (or at a
// read failure, which Error then names).
const uint8_t* NextRunRecord(RecordRunReader& reader);
