// Shows and edits the archiver table of the BBS (ARCHIVE.DAT), which is
// binary and has no other editor on the host.
//   zelk-archivers [-f FILE] list
//   zelk-archivers [-f FILE] set N EXT TEMPLATE   entry N (1-10) in use for EXT
//   zelk-archivers [-f FILE] clear N              entry N empty, texts removed
//   zelk-archivers [-f FILE] on N | off N         entry N in use or not
// FILE is ARCHIVE.DAT (a DOS or host path); by default the one in the data
// directory that CONFIG.KS names, in the BBS directory ZELK itself uses
// (KESTRAND, KS or BBS, else the program's directory). Only the changed
// entry is written, in place; a missing file is created for "set".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"
#include "host/dos_error.h"
#include "state/run_options.h"
#include "checked/paths.h"
#include "checked/record_io.h"

namespace {

constexpr int EntrySize = ArchiverTableRecord::EntrySize;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "zelk-archivers: %s\n", message.c_str());
  std::exit(1);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: zelk-archivers [-f ARCHIVE.DAT] list\n"
               "       zelk-archivers [-f ARCHIVE.DAT] set N EXT 'TEMPLATE'\n"
               "       zelk-archivers [-f ARCHIVE.DAT] clear N | on N | off N\n"
               "N is 1 to 10; EXT the extension without its dot, as the listings spell it\n"
               "(ZIP finds FILE.ZIP, not file.zip); in TEMPLATE ~AF stands for the archive,\n"
               "~AI for FILE_ID.DIZ DESC.SDI and ~AP for the extraction directory.\n");
  std::exit(2);
}

std::string Describe(int err, const CountedString& name) {
  return std::string(DosErrorMeaning(err)) + ": " + name.Str();
}

// The BBS's ARCHIVE.DAT, found as ZELK finds it.
CountedString DefaultTableName() {
  SetDefaults();
  CountedString config = AddBackslash(Options.BbsDirectory) + "CONFIG.KS";
  RecordFile file;
  if (int err = OpenRecordFile(file, config, ConfigRecord::Size)) Fail(Describe(err, config));
  if (RecordCount(file) < 1) Fail("too short: " + config.Str());
  SeekRecord(file, 0);
  ReadRecord(file, Config.Bytes.data());
  CloseRecordFile(file);
  return AddBackslash(Config.DataPath()) + "ARCHIVE.DAT";
}

// Opens the table and reads it into ArchiverTable; creates an empty one
// when allowed and there is none.
void OpenTable(RecordFile& file, const CountedString& name, bool create) {
  int err = OpenRecordFile(file, name, EntrySize);
  if (err == DosFileNotFound && create) {
    if ((err = CreateRecordFile(file, name, EntrySize)) != 0) Fail(Describe(err, name));
    ArchiverTable = ArchiverTableRecord{};
    for (int k = 1; k <= ArchiverTableRecord::EntryCount; ++k) {
      SeekRecord(file, k - 1);
      WriteRecord(file, ArchiverTable.Bytes.data() + ArchiverTableRecord::Base(k));
    }
    return;
  }
  if (err != 0) Fail(Describe(err, name));
  if (RecordCount(file) < ArchiverTableRecord::EntryCount) {
    Fail("shorter than " + std::to_string(ArchiverTableRecord::Size) + " bytes: " + name.Str());
  }
  SeekRecord(file, 0);
  for (int k = 1; k <= ArchiverTableRecord::EntryCount; ++k) {
    ReadRecord(file, ArchiverTable.Bytes.data() + ArchiverTableRecord::Base(k));
  }
}

void WriteEntry(RecordFile& file, int k) {
  SeekRecord(file, k - 1);
  WriteRecord(file, ArchiverTable.Bytes.data() + ArchiverTableRecord::Base(k));
}

int EntryNumber(const char* text) {
  char* end = nullptr;
  long k = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || k < 1 || k > ArchiverTableRecord::EntryCount) {
    Fail(std::string("entry number must be 1 to 10: ") + text);
  }
  return int(k);
}

void CheckExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > ArchiverTableRecord::ExtensionCapacity ||
      extension.find_first_of(". \\/") != std::string::npos) {
    Fail("extension must be 1 to 3 characters without a dot: " + extension);
  }
}

void CheckTemplate(const std::string& text) {
  if (text.size() > ArchiverTableRecord::CommandCapacity) {
    Fail("template longer than " + std::to_string(ArchiverTableRecord::CommandCapacity) +
         " characters");
  }
  if (text.find("~AF") == std::string::npos) {
    std::fprintf(stderr, "zelk-archivers: warning: the template has no ~AF (the archive)\n");
  }
}

void List() {
  for (int k = 1; k <= ArchiverTableRecord::EntryCount; ++k) {
    std::string extension = ArchiverTable.Extension(k).Str();
    std::string command = ArchiverTable.ExtractCommand(k).Str();
    bool active = ArchiverTable.Active(k);
    if (!active && extension.empty() && command.empty()) {
      std::printf("%2d  -\n", k);
      continue;
    }
    std::printf("%2d  %-3s  %-3s  %s\n", k, active ? "on" : "off", extension.c_str(), command.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CountedString tableName;
  if (args.size() >= 2 && args[0] == "-f") {
    if (args[1].size() > CountedString::Capacity) Fail("file name too long");
    tableName = CountedString(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) Usage();
  const std::string& command = args[0];
  bool valid = (command == "list" && args.size() == 1) || (command == "set" && args.size() == 4) ||
               ((command == "clear" || command == "on" || command == "off") && args.size() == 2);
  if (!valid) Usage();
  if (tableName.Empty()) tableName = DefaultTableName();

  RecordFile file;
  OpenTable(file, tableName, command == "set");
  if (command == "list") {
    List();
    CloseRecordFile(file);
    return 0;
  }
  int k = EntryNumber(args[1].c_str());
  if (command == "set") {
    CheckExtension(args[2]);
    CheckTemplate(args[3]);
    ArchiverTable.SetActive(k, true);
    ArchiverTable.SetExtension(k, args[2]);
    ArchiverTable.SetExtractCommand(k, args[3]);
  } else if (command == "clear") {
    ArchiverTable.SetActive(k, false);
    ArchiverTable.SetExtension(k, "");
    ArchiverTable.SetExtractCommand(k, "");
  } else {
    ArchiverTable.SetActive(k, command == "on");
  }
  WriteEntry(file, k);
  CloseRecordFile(file);
  return 0;
}
