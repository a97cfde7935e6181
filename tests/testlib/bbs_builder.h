// Builds small BBS directories for tests and runs the real program on them.
// Drive C: is mapped to a fresh temporary directory; the BBS lives in
// C:\BBS\ (CONFIG.KS, FAREAS.DAT, ARCHIVE.DAT, FILES.IDX and the listings)
// and the areas' files under C:\FILES\.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/area_file.h"
#include "bbsdata/listing_records.h"
#include "testlib/temp_dir.h"
#include "tools/bbs_writer.h"

namespace testlib {

struct TestBbs {
  TempDir Dir;
  std::string Root;  // host directory of drive C:
  // The runs' TMPDIR, outside the BBS, where each run makes its private
  // directory; what a killed run leaves there goes with the test.
  TempDir Temporary{"zelk-tmpdir"};

  TestBbs();
  TestBbs(const TestBbs&) = delete;
  TestBbs& operator=(const TestBbs&) = delete;

  // Root + "/" + relative (relative uses '/').
  std::string Host(const std::string& relative) const;
};

// CONFIG.KS with the data path and the points settings.
void WriteConfig(const TestBbs& bbs, const std::string& dataPath = "C:\\BBS\\", uint16_t kbPerPoint = 0,
                 uint8_t pointsMode = 0, const std::string& hostDirectory = "BBS");

using bbswriter::AreaSpec;
using bbswriter::BlankFilled;
using bbswriter::IndexName;
using bbswriter::MakeArea;
using bbswriter::MakeExtBlock;
using bbswriter::MakeFileRecord;

void WriteAreas(const TestBbs& bbs, const std::vector<AreaRecord>& areas, const std::string& hostDirectory = "BBS");
// ARCHIVE.DAT; entries are (extension, command), slot 1 first.
void WriteArchiveDat(const TestBbs& bbs, const std::vector<std::pair<std::string, std::string>>& entries = {},
                     const std::string& hostDirectory = "BBS");
// FILES.IDX: a header whose SortedRecords is sortedRecords, then one
// record per name (blank-filled as given) with its 0-based area number.
std::string IndexBytes(int16_t sortedRecords, const std::vector<IndexName>& names);
void WriteIndex(const TestBbs& bbs, int16_t sortedRecords, const std::vector<IndexName>& names,
                const std::string& hostDirectory = "BBS");
// A complete BBS with one area for each AreaSpec (CONFIG.KS, FAREAS.DAT, ARCHIVE.DAT,
// a FILES.IDX of its header alone, C:\FILES\ created).
void WriteStandardBbs(const TestBbs& bbs, const std::vector<AreaSpec>& areas = {AreaSpec{}});

// A FILES.BBS-style list in an area's file directory (relative to the
// root, '/' separated), written byte for byte: the test chooses the line ends.
void WriteList(const TestBbs& bbs, const std::string& relative, const std::string& text);

void WriteBytes(const std::string& hostPath, const std::string& bytes);
// Sets the file's modification time this many seconds back.
void SetBackModified(const std::string& hostPath, int seconds);
// The same for every .FBE under the directory, as a BBS quiet that long.
void SetBackExtDescFiles(const std::string& hostDirectory, int seconds);
std::string ReadBytes(const std::string& hostPath);
bool HostFileExists(const std::string& hostPath);

// A .FBE written so is an hour old, as on a BBS quiet that long: the pack
// drops the blocks no record reaches. A test of a BBS at work writes it
// with WriteFreshRecords.
template <typename Record>
void WriteFreshRecords(const std::string& hostPath, const std::vector<Record>& records) {
  bbswriter::WriteRecordFile(hostPath, records);
}
template <typename Record>
void WriteRecords(const std::string& hostPath, const std::vector<Record>& records) {
  WriteFreshRecords(hostPath, records);
  if (hostPath.size() >= 4 && hostPath.compare(hostPath.size() - 4, 4, ".FBE") == 0) SetBackModified(hostPath, 3600);
}

template <typename Record>
std::vector<Record> ReadRecords(const std::string& hostPath) {
  return bbswriter::ReadRecordFile<Record>(hostPath);
}

// False in a sanitizer build, whose shadow memory and quarantine of freed
// blocks make a child's peak memory meaningless; checks of it are skipped.
#ifdef ZELK_SANITIZED
constexpr bool PeakMemoryMeasured = false;
#else
constexpr bool PeakMemoryMeasured = true;
#endif

struct RunResult {
  int ExitCode = -1;
  std::string Output;         // standard output and standard error
  std::vector<uint8_t> Dump;  // the 4002-byte screen dump
  long PeakKb = 0;            // the child's peak resident memory (see PeakMemoryMeasured)
};

// Environment changes for a run: a value sets, nullopt removes.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs the real program with ZELK_DRIVE_C=Root, KESTRAND=C:\BBS, TZ=UTC,
// TMPDIR=Temporary.Root and ZELK_SCREEN_DUMP set, standard output a pipe, in the directory cwd (Root
// when empty).
RunResult RunZelk(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env = {},
                  const std::string& cwd = "");
// The same with another copy of the program (for the program-directory default).
RunResult RunProgram(const std::string& binary, const TestBbs& bbs, const std::vector<std::string>& args,
                     const EnvChanges& env = {}, const std::string& cwd = "");

// Whether a test can also run the program as an ordinary user: only root
// can become another. A test run as root proves with it what a user meets;
// run as a user it meets it already.
bool CanRunAsNobody();
// Runs the program as RunZelk does, as the user nobody (uid and gid 65534),
// the BBS's tree and the runs' TMPDIR handed to nobody first with their
// modes kept. Only when CanRunAsNobody().
RunResult RunZelkAsNobody(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env = {});
// The handing over alone (it changes the files' change times), for a test
// that compares the tree before and after such a run.
void HandToNobody(const TestBbs& bbs);

// A run started without waiting for it: its process, the read end of its
// standard output (standard error joined to it), what was read of it so
// far, and the dump file (empty when the run has none).
struct StartedRun {
  pid_t Pid = -1;
  int OutputFd = -1;
  std::string Output;
  std::string DumpPath;
};
StartedRun StartZelk(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env = {},
                     const std::string& cwd = "");
StartedRun StartProgram(const std::string& binary, const TestBbs& bbs, const std::vector<std::string>& args,
                        const EnvChanges& env = {}, const std::string& cwd = "");
// Waits for the next piece of output and adds it; false at its end.
bool ReadSomeOutput(StartedRun& run);
// Reads the output to its end, waits for the process and reads the dump
// (unless DumpPath was cleared).
RunResult WaitForRun(StartedRun& run);

// Reading the screen dump: columns and rows from 1.
std::string ScreenRow(const std::vector<uint8_t>& dump, int row);  // 80 cp437 bytes
uint8_t CellChar(const std::vector<uint8_t>& dump, int column, int row);
uint8_t CellAttr(const std::vector<uint8_t>& dump, int column, int row);
int CursorColumn(const std::vector<uint8_t>& dump);
int CursorRow(const std::vector<uint8_t>& dump);
// Text of a row from a column, trailing blanks removed.
std::string ScreenText(const std::vector<uint8_t>& dump, int row, int column = 1, int width = 80);

}  // namespace testlib
