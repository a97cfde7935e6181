// What the benchmarks share: a large BBS written into a temporary directory,
// the check of what a maintenance run leaves in it, and the timed run of the
// program as a child process.
//
// Every record has a file on disk (unless the shape says otherwise), a
// description in mixed case with colour codes and a two-block extended
// description whose blocks lie far apart. Host names are lower case
// (file17.zip) while the listing stores the upper-case, blank-filled DOS
// name (FILE17  .ZIP).
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "bbsdata/listing_records.h"
#include "tools/bbs_writer.h"

namespace bench {

namespace fs = std::filesystem;

inline std::string BenchRoot;  // the temporary BBS, once made
inline const char* BenchName = "bench";

[[noreturn]] inline void Die(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "%s: ", BenchName);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  if (!BenchRoot.empty()) std::fprintf(stderr, "%s: the BBS is left in %s\n", BenchName, BenchRoot.c_str());
  std::exit(2);
}

// A failed system call ends the benchmark: its figures would mean nothing.
inline void Check(bool ok, const char* what, const char* path = "") {
  if (!ok) Die("%s %s: %s", what, path, std::strerror(errno));
}

inline int NumberArgument(int argc, char** argv, int& k, int low, int high) {
  if (k + 1 >= argc) Die("%s needs a number", argv[k]);
  char* end = nullptr;
  long value = std::strtol(argv[++k], &end, 10);
  if (*end != '\0' || value < low || value > high) {
    Die("%s takes a number from %d to %d", argv[k - 1], low, high);
  }
  return static_cast<int>(value);
}

// The options every benchmark of a program run takes.
struct CommonOptions {
  int Repeat = 3;
  bool Keep = false;  // leaves the BBS behind
  std::string BaseDir = "/tmp";
  std::string Zelk = ZELK_BINARY;
};

// Takes argv[k], and the value after it, when it is one of the common
// options: --repeat N, --keep, --dir DIR, --zelk PATH. False for any other.
inline bool CommonArgument(int argc, char** argv, int& k, CommonOptions& options) {
  std::string word = argv[k];
  if (word == "--repeat") options.Repeat = NumberArgument(argc, argv, k, 1, 100);
  else if (word == "--keep") options.Keep = true;
  else if (word == "--dir" && k + 1 < argc) options.BaseDir = argv[++k];
  else if (word == "--zelk" && k + 1 < argc) options.Zelk = argv[++k];
  else return false;
  return true;
}

inline std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// ---------------------------------------------------------------- the BBS

// How many areas of how many records, and where their files lie.
struct BbsShape {
  int Areas = 1;
  int Records = 1;
  // All areas list their files from one directory, each area its own files
  // in it; otherwise every area has a directory of its own.
  bool SharedFileDirectory = false;
  bool FilesOnDisk = true;  // without them, only runs that check no file make sense
  // The listings as an earlier sort and pack leave them: in name order,
  // each file's two blocks consecutive in listing order, no dead block; the
  // texts and the records' fields still to be treated.
  bool Maintained = false;
};

constexpr uint16_t KbPerPoint = 1;
constexpr int32_t FirstStamp = 978307200;  // 2001-01-01 00:00:00, epoch seconds

inline std::string ListingName(int area) { return Printf("AREA%04d", area + 1); }
inline std::string FileDirectory(const BbsShape& shape, int area) {
  return shape.SharedFileDirectory ? std::string("FILES/ALL") : Printf("FILES/A%04d", area + 1);
}

// The file number listed at position i: a fixed permutation of 1..n, so that
// the listing starts out of order and the sort has real work.
inline int FileNumber(int i, int n) {
  int step = n % 7919 == 0 ? 7927 : 7919;  // primes, so step and n are coprime
  return static_cast<int>((static_cast<int64_t>(i) * step) % n) + 1;
}

// The first file number of an area less one: areas that share a directory
// number their files on from each other.
inline int FileBase(const BbsShape& shape, int area) { return shape.SharedFileDirectory ? area * shape.Records : 0; }

inline int FileAt(const BbsShape& shape, int area, int i) {
  return FileBase(shape, area) + FileNumber(i, shape.Records);
}

// The host spells the files in lower case; the listing stores the DOS name in
// upper case, its name part filled with blanks to 8 characters. Past 9999 the
// name part is F and up to 7 digits.
inline std::string HostFileName(int k) { return Printf(k <= 9999 ? "file%d.zip" : "f%d.zip", k); }
inline std::string ListedName(int k) { return bbswriter::BlankFilled(Printf(k <= 9999 ? "FILE%d.ZIP" : "F%d.ZIP", k)); }

inline int32_t FileLength(int k) { return 200 + (k * 37) % 2800; }  // some above 1 KB, for points
inline int32_t FileStamp(int k) { return FirstStamp + 120 * k; }    // even seconds, as DOS keeps them
inline uint16_t FileDownloads(int k) { return static_cast<uint16_t>(k % 500); }

inline void WriteWhole(const std::string& path, const void* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0, "cannot create", path.c_str());
  Check(::write(fd, data, size) == static_cast<ssize_t>(size), "cannot write", path.c_str());
  Check(::close(fd) == 0, "cannot close", path.c_str());
}

template <typename Record>
void WriteRecords(const std::string& path, const std::vector<Record>& records) {
  std::string bytes = bbswriter::RecordBytes(records);
  WriteWhole(path, bytes.data(), bytes.size());
}

inline std::string DosDirectory(const std::string& hostRelative) {
  std::string dos = "C:\\" + hostRelative + "\\";
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

inline void WriteBbsFiles(const std::string& root, const BbsShape& shape) {
  fs::create_directories(root + "/BBS");
  WriteRecords(root + "/BBS/CONFIG.KS", std::vector<ConfigRecord>{bbswriter::MakeConfig("C:\\BBS\\", 0, KbPerPoint)});
  std::vector<AreaRecord> areas;
  for (int a = 0; a < shape.Areas; ++a) {
    areas.push_back(bbswriter::MakeArea({Printf("|11Benchmark area |14%d", a + 1), ListingName(a),
                                         DosDirectory(FileDirectory(shape, a)), "C:\\BBS\\", 0}));
  }
  WriteRecords(root + "/BBS/FAREAS.DAT", areas);
  WriteRecords(root + "/BBS/ARCHIVE.DAT", std::vector<ArchiverTableRecord>{bbswriter::MakeArchiverTable()});
}

// The listed files on disk; no run changes them, so they are made once for
// all repetitions.
inline void WriteAreaFiles(const std::string& root, const BbsShape& shape) {
  if (!shape.FilesOnDisk) return;
  std::vector<char> content(3000);
  for (size_t b = 0; b < content.size(); ++b) content[b] = static_cast<char>('A' + b % 26);
  for (int a = 0; a < shape.Areas; ++a) {
    std::string directory = root + "/" + FileDirectory(shape, a);
    fs::create_directories(directory);
    for (int k = FileBase(shape, a) + 1; k <= FileBase(shape, a) + shape.Records; ++k) {
      std::string path = directory + "/" + HostFileName(k);
      WriteWhole(path, content.data(), static_cast<size_t>(FileLength(k)));
      struct timespec times[2] = {{FileStamp(k), 0}, {FileStamp(k), 0}};
      Check(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0, "cannot stamp", path.c_str());
    }
  }
}

inline const char* const DescriptionTexts[] = {
    "|14the BEST archive tool for DOS |07version %d",
    "|11Shareware GAME: space TRADING, part %d",
    "a Collection of |10FONTS|07 for the editor %d",
    "|12UTILITY|07 to check disks and DIRS, rev %d",
};

inline const char* const ExtLineTexts[] = {
    "|09supports ZIP, ARJ and lzh ARCHIVES (%d)", "works with DOS 3.3 or LATER |07and needs %d KB",
    "includes the Manual and an ORDER form",      "|15registered users get FREE updates |07%d",
    "Uploaded by the AUTHOR; see README.TXT",
};

inline std::string Line(const char* format, int k) { return Printf(format, k); }

inline FileRecord ListedRecord(int k, int32_t extStart) {
  FileRecord record = bbswriter::MakeFileRecord(ListedName(k), Line(DescriptionTexts[k % 4], k), extStart);
  record.SetUploadDate(static_cast<uint32_t>(FirstStamp));
  record.SetFlags(k % 3 == 0 ? 0x1C : 0x0C);  // some marked offline, for the check to clear
  record.SetDownloads(FileDownloads(k));
  record.SetUploader("Sysop");
  return record;
}

inline ExtDescRecord ExtBlock(int k, int part, int32_t next) {
  std::vector<std::string> lines;
  for (int line = 1; line <= ExtDescRecord::LineCount; ++line)
    lines.push_back(Line(ExtLineTexts[(line + part) % 5], k + part));
  return bbswriter::MakeExtBlock(ListedName(k), lines, next);
}

// Fresh listings: file i's two blocks are i and 2n-1-i, so the chains cross
// the whole extended-description file and the pack moves every block
// (maintained: 2i and 2i+1 in name order, so that nothing moves).
inline void WriteListings(const std::string& root, const BbsShape& shape) {
  int n = shape.Records;
  for (int a = 0; a < shape.Areas; ++a) {
    std::vector<FileRecord> records;
    std::vector<ExtDescRecord> blocks(static_cast<size_t>(2 * n));
    std::vector<int> files;
    for (int i = 0; i < n; ++i) files.push_back(FileAt(shape, a, i));
    if (shape.Maintained) {
      std::sort(files.begin(), files.end(),
                [](int x, int y) { return CountedString(ListedName(x)) < CountedString(ListedName(y)); });
    }
    for (int i = 0; i < n; ++i) {
      int k = files[static_cast<size_t>(i)];
      int first = shape.Maintained ? 2 * i : i;
      int second = shape.Maintained ? 2 * i + 1 : 2 * n - 1 - i;
      records.push_back(ListedRecord(k, first));
      blocks[static_cast<size_t>(first)] = ExtBlock(k, 0, second);
      blocks[static_cast<size_t>(second)] = ExtBlock(k, 1, -1);
    }
    std::string base = root + "/BBS/" + ListingName(a);
    WriteRecords(base + ".FB", records);
    WriteRecords(base + ".FBE", blocks);
    ::unlink((base + ".$B").c_str());
    ::unlink((base + ".$BE").c_str());
  }
}

// ---------------------------------------------------------------- result check

inline std::vector<uint8_t> ReadWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  Check(fd >= 0, "cannot open", path.c_str());
  struct stat st;
  Check(::fstat(fd, &st) == 0, "cannot stat", path.c_str());
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  Check(::pread(fd, bytes.data(), bytes.size(), 0) == st.st_size, "cannot read", path.c_str());
  ::close(fd);
  return bytes;
}

template <typename Record>
Record RecordAt(const std::vector<uint8_t>& bytes, int64_t r) {
  Record record;
  std::memcpy(record.Bytes.data(), bytes.data() + r * static_cast<int64_t>(Record::Size), Record::Size);
  return record;
}

// The number k of a listed name, or 0 when the name is not one of ours.
inline int ListedNumber(const CountedString& name) {
  int k = 0;
  if (std::sscanf(name.Str().c_str(), "FILE%d", &k) != 1 && std::sscanf(name.Str().c_str(), "F%d", &k) != 1) return 0;
  return k >= 1 && name.Str() == ListedName(k) ? k : 0;
}

// What a run leaves behind when it did.
struct RunWork {
  bool Sorted = true;        // /S: listings below 4000 records in name order
  bool FilesChecked = true;  // /CO /CS /CD /CP: flag, size, date and points refreshed
};

// What a complete maintenance run leaves behind in one area; an empty text
// when all holds, else the first fault found.
inline std::string CheckAreaResult(const std::string& root, const BbsShape& shape, int a, RunWork work) {
  int n = shape.Records;
  int base = FileBase(shape, a);
  std::string path = root + "/BBS/" + ListingName(a);
  if (fs::exists(path + ".$B") || fs::exists(path + ".$BE")) return "temporary file left behind";
  std::vector<uint8_t> listing = ReadWhole(path + ".FB");
  std::vector<uint8_t> ext = ReadWhole(path + ".FBE");
  if (listing.size() != static_cast<size_t>(n) * FileRecord::Size) return "listing has the wrong length";
  if (ext.size() != static_cast<size_t>(2 * n) * ExtDescRecord::Size)
    return "extended file not packed to 2 blocks a file";
  std::vector<bool> seenFile(static_cast<size_t>(n) + 1), seenChain(static_cast<size_t>(n));
  CountedString previous;
  bool sorted = work.Sorted && n < 4000;  // larger listings are left in their order
  for (int i = 0; i < n; ++i) {
    FileRecord record = RecordAt<FileRecord>(listing, i);
    int k = ListedNumber(record.Name());
    int local = k - base;
    if (k == 0 || local < 1 || local > n || seenFile[static_cast<size_t>(local)])
      return Printf("record %d has a foreign or repeated name", i);
    seenFile[static_cast<size_t>(local)] = true;
    if (sorted && i > 0 && !(previous < record.Name())) return Printf("record %d out of name order", i);
    previous = record.Name();
    if (work.FilesChecked) {
      if (record.FileSize() != FileLength(k)) return Printf("record %d: size not refreshed", i);
      if (record.Points() != (FileLength(k) / 1024) / KbPerPoint) return Printf("record %d: points not refreshed", i);
      if (record.FileDate() != static_cast<uint32_t>(FileStamp(k))) return Printf("record %d: date not refreshed", i);
      if ((record.Flags() & FlagOffline) != 0) return Printf("record %d: still marked offline", i);
    }
    if (record.Downloads() != FileDownloads(k) || record.Uploader().Str() != "Sysop")
      return Printf("record %d: fields lost", i);
    int32_t s = record.ExtDescStart();
    // Packing in listing order gives the file first at position p the blocks 2p and 2p + 1.
    if (s < 0 || s % 2 != 0 || s / 2 >= n || seenChain[static_cast<size_t>(s / 2)])
      return Printf("record %d: chain start %d", i, s);
    seenChain[static_cast<size_t>(s / 2)] = true;
    ExtDescRecord first = RecordAt<ExtDescRecord>(ext, s);
    ExtDescRecord second = RecordAt<ExtDescRecord>(ext, s + 1);
    if (first.NextBlock() != s + 1 || second.NextBlock() != -1) return Printf("record %d: chain not consecutive", i);
    if (first.OwnerName() != record.Name() || second.OwnerName() != record.Name())
      return Printf("record %d: another file's blocks", i);
    if (first.Line(5).Empty() || second.Line(5).Empty()) return Printf("record %d: description lines lost", i);
  }
  return "";
}

inline void CheckResult(const std::string& root, const BbsShape& shape, const char* who, RunWork work = {}) {
  for (int a = 0; a < shape.Areas; ++a) {
    std::string fault = CheckAreaResult(root, shape, a, work);
    if (!fault.empty()) Die("%s: area %d: %s", who, a + 1, fault.c_str());
  }
}

// ---------------------------------------------------------------- timing

inline double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct ChildRun {
  double Seconds = 0;
  long MaxRssKb = 0;
  int Status = 0;
  long long OutputBytes = 0;
  std::string OutputTail;  // the last bytes, shown when the run failed
};

// Reads fd to its end (EOF, or EIO once a terminal's last writer is gone).
inline void Drain(int fd, ChildRun& run) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.OutputBytes += got;
    run.OutputTail.append(buffer, static_cast<size_t>(got));
    if (run.OutputTail.size() > 8192) run.OutputTail.erase(0, run.OutputTail.size() - 4096);
  }
}

struct Command {
  std::vector<std::string> Args;  // Args[0] is the program
  std::vector<std::string> Env;
  std::string Directory;
};

[[noreturn]] inline void ExecChild(const Command& command) {
  if (::chdir(command.Directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv, envp;
  for (const std::string& a : command.Args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : command.Env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  ::execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// Runs the command with standard output and error on a pipe, or on a
// pseudo-terminal of 80 x 25, drained as it comes; wall clock and peak RSS.
inline ChildRun RunTimed(const Command& command, bool tty) {
  ::malloc_trim(0);  // a forked child's peak RSS starts at its parent's resident pages
  ChildRun run;
  double start = Now();
  int readFd = -1;
  pid_t pid;
  if (tty) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid = ::forkpty(&readFd, nullptr, nullptr, &size);
    Check(pid >= 0, "forkpty failed");
    if (pid == 0) ExecChild(command);
  } else {
    int fds[2];
    Check(::pipe2(fds, O_CLOEXEC) == 0, "pipe failed");
    pid = ::fork();
    Check(pid >= 0, "fork failed");
    if (pid == 0) {
      int devNull = ::open("/dev/null", O_RDONLY);
      if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(fds[1], 1) < 0 || ::dup2(fds[1], 2) < 0) _exit(126);
      ExecChild(command);
    }
    ::close(fds[1]);
    readFd = fds[0];
  }
  Drain(readFd, run);
  ::close(readFd);
  struct rusage usage = {};
  while (::wait4(pid, &run.Status, 0, &usage) < 0) Check(errno == EINTR, "wait4 failed");
  run.Seconds = Now() - start;
  run.MaxRssKb = usage.ru_maxrss;
  return run;
}

// The program with these switches on the BBS under root, drive C: being root.
inline Command ZelkCommand(const std::string& root, const std::string& zelk, const std::vector<std::string>& switches) {
  Command command;
  command.Args = {zelk};
  command.Args.insert(command.Args.end(), switches.begin(), switches.end());
  const char* path = std::getenv("PATH");
  command.Env = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"), "TZ=UTC", "TERM=xterm",
                 "ZELK_DRIVE_C=" + root, "KESTRAND=C:\\BBS"};
  command.Directory = root;
  return command;
}

inline std::string ShellLine(const Command& command) {
  std::string line = "cd " + command.Directory + " && env -i";
  for (const std::string& e : command.Env) {
    line += " '" + e + "'";
  }
  for (const std::string& a : command.Args) line += " '" + a + "'";
  return line;
}

// Runs the command and ends the benchmark when it did not end with 0.
inline ChildRun RunChecked(const Command& command, bool tty, const char* who) {
  ChildRun run = RunTimed(command, tty);
  if (!WIFEXITED(run.Status) || WEXITSTATUS(run.Status) != 0) {
    std::fprintf(stderr, "--- end of zelk's output ---\n%s\n---\n", run.OutputTail.c_str());
    Die("%s ended with status %d", who, WIFEXITED(run.Status) ? WEXITSTATUS(run.Status) : 128 + WTERMSIG(run.Status));
  }
  return run;
}

// Writes back what the setup left dirty, so that a timed run does not wait
// for the writeback of files it is about to change.
inline void SettleDisk(const std::string& root) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  Check(fd >= 0, "cannot open", root.c_str());
  Check(::syncfs(fd) == 0, "cannot sync", root.c_str());
  ::close(fd);
}

// ---------------------------------------------------------------- the floor

// A loop that makes only the file system calls a maintenance run cannot
// avoid, with every host name known in advance: per record one read and one
// write of the listing record and (when files are checked) an open, fstat
// and close of the listed file; per block a read, a write back and an append
// to the pack file; then the sorted rewrite through .$B (when sorted), and
// the copy-back, truncate and delete of the pack file.

// The host names of one area's files, spelled out before the clock starts.
struct AreaPaths {
  std::string Listing, Ext, Pack, SortTemp;
  std::string Files;  // the file directory, ending in '/'
};

inline AreaPaths PathsOf(const std::string& root, const BbsShape& shape, int a) {
  std::string base = root + "/BBS/" + ListingName(a);
  return {base + ".FB", base + ".FBE", base + ".$BE", base + ".$B", root + "/" + FileDirectory(shape, a) + "/"};
}

inline void PreadAll(int fd, void* data, size_t size, int64_t at, const std::string& path) {
  Check(::pread(fd, data, size, at) == static_cast<ssize_t>(size), "cannot read", path.c_str());
}
inline void PwriteAll(int fd, const void* data, size_t size, int64_t at, const std::string& path) {
  Check(::pwrite(fd, data, size, at) == static_cast<ssize_t>(size), "cannot write", path.c_str());
}
inline void WriteAll(int fd, const void* data, size_t size, const std::string& path) {
  Check(::write(fd, data, size) == static_cast<ssize_t>(size), "cannot write", path.c_str());
}
inline int OpenOrDie(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags, 0644);
  Check(fd >= 0, "cannot open", path.c_str());
  return fd;
}
inline int64_t RecordCount(int fd, size_t recordSize, const std::string& path) {
  struct stat st;
  Check(::fstat(fd, &st) == 0, "cannot stat", path.c_str());
  return st.st_size / static_cast<int64_t>(recordSize);
}

// The listed file's check: open, length and stamp, close.
inline void LoopCheckFile(const char* path, FileRecord& record) {
  int fd = ::open(path, O_RDWR);
  if (fd < 0) {
    record.SetFlags(record.Flags() | FlagOffline);
    return;
  }
  struct stat st;
  Check(::fstat(fd, &st) == 0, "cannot stat", path);
  Check(::close(fd) == 0, "cannot close", path);
  record.SetFlags(record.Flags() & ~FlagOffline);
  record.SetFileSize(static_cast<int32_t>(st.st_size));
  record.SetFileDate(static_cast<uint32_t>(st.st_mtime & ~1L));  // TZ is UTC here
  record.SetPoints(static_cast<uint16_t>((st.st_size / 1024) / KbPerPoint));
}

struct LoopArea {
  const AreaPaths* Paths;
  int Listing, Ext, Pack;
  int64_t Blocks;         // of the extended-description file, fixed during the pass
  int64_t PackCount = 0;  // blocks appended to the pack file so far
};

// One chain: each block read, written back, appended to the pack file.
inline void LoopChain(LoopArea& area, FileRecord& record) {
  int32_t p = record.ExtDescStart();
  if (p < 0 || p >= area.Blocks) {
    record.SetExtDescStart(-1);
    return;
  }
  record.SetExtDescStart(static_cast<int32_t>(area.PackCount));
  ExtDescRecord block;
  for (int64_t walked = 0; walked < area.Blocks; ++walked) {
    int64_t at = p * int64_t{ExtDescRecord::Size};
    PreadAll(area.Ext, block.Bytes.data(), ExtDescRecord::Size, at, area.Paths->Ext);
    PwriteAll(area.Ext, block.Bytes.data(), ExtDescRecord::Size, at, area.Paths->Ext);
    int32_t q = block.NextBlock();
    bool more = q >= 0 && q < area.Blocks;
    block.SetNextBlock(more ? static_cast<int32_t>(area.PackCount + 1) : -1);
    WriteAll(area.Pack, block.Bytes.data(), ExtDescRecord::Size, area.Paths->Pack);
    ++area.PackCount;
    if (!more) break;
    p = q;
  }
}

struct LoopKey {
  CountedString Name;
  int32_t Record;
};

// The sorted rewrite through the temporary.
inline void LoopRewrite(const AreaPaths& paths, std::vector<LoopKey>& keys) {
  std::sort(keys.begin(), keys.end(), [](const LoopKey& x, const LoopKey& y) { return x.Name < y.Name; });
  Check(::rename(paths.Listing.c_str(), paths.SortTemp.c_str()) == 0, "cannot rename", paths.Listing.c_str());
  int old = OpenOrDie(paths.SortTemp, O_RDWR);
  int fresh = OpenOrDie(paths.Listing, O_RDWR | O_CREAT | O_TRUNC);
  FileRecord record;
  for (const LoopKey& key : keys) {
    PreadAll(old, record.Bytes.data(), FileRecord::Size, key.Record * int64_t{FileRecord::Size}, paths.SortTemp);
    WriteAll(fresh, record.Bytes.data(), FileRecord::Size, paths.Listing);
  }
  Check(::close(fresh) == 0 && ::close(old) == 0, "cannot close", paths.Listing.c_str());
  Check(::unlink(paths.SortTemp.c_str()) == 0, "cannot delete", paths.SortTemp.c_str());
}

// The copy-back of the pack file over the extended-description file.
inline void LoopCopyBack(LoopArea& area) {
  const AreaPaths& paths = *area.Paths;
  ExtDescRecord block;
  for (int64_t r = 0; r < area.PackCount; ++r) {
    int64_t at = r * int64_t{ExtDescRecord::Size};
    PreadAll(area.Pack, block.Bytes.data(), ExtDescRecord::Size, at, paths.Pack);
    PwriteAll(area.Ext, block.Bytes.data(), ExtDescRecord::Size, at, paths.Ext);
  }
  Check(::ftruncate(area.Ext, area.PackCount * int64_t{ExtDescRecord::Size}) == 0, "cannot truncate",
        paths.Ext.c_str());
  Check(::close(area.Ext) == 0 && ::close(area.Pack) == 0, "cannot close", paths.Ext.c_str());
  Check(::unlink(paths.Pack.c_str()) == 0, "cannot delete", paths.Pack.c_str());
}

// hostNames[i]: the host name of the file listed at position i of a fresh
// listing, which the loop is allowed to know in advance.
inline void LoopOverArea(const AreaPaths& paths, const std::vector<std::string>& hostNames, RunWork work) {
  char path[4096];
  std::memcpy(path, paths.Files.data(), paths.Files.size());
  LoopArea area{&paths, OpenOrDie(paths.Listing, O_RDWR), OpenOrDie(paths.Ext, O_RDWR),
                OpenOrDie(paths.Pack, O_RDWR | O_CREAT | O_TRUNC), 0};
  area.Blocks = RecordCount(area.Ext, ExtDescRecord::Size, paths.Ext);
  int64_t count = RecordCount(area.Listing, FileRecord::Size, paths.Listing);
  std::vector<LoopKey> keys(static_cast<size_t>(count));
  FileRecord record;
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = i * int64_t{FileRecord::Size};
    PreadAll(area.Listing, record.Bytes.data(), FileRecord::Size, at, paths.Listing);
    const std::string& name = hostNames[static_cast<size_t>(i)];
    std::memcpy(path + paths.Files.size(), name.c_str(), name.size() + 1);
    if (work.FilesChecked) LoopCheckFile(path, record);
    LoopChain(area, record);
    keys[static_cast<size_t>(i)] = {record.Name(), static_cast<int32_t>(i)};
    PwriteAll(area.Listing, record.Bytes.data(), FileRecord::Size, at, paths.Listing);
  }
  Check(::close(area.Listing) == 0, "cannot close", paths.Listing.c_str());
  if (work.Sorted && count > 0 && count < 4000) LoopRewrite(paths, keys);  // larger listings are not sorted
  LoopCopyBack(area);
}

enum class Settle : bool { No, Yes };

// The floor on freshly written listings; Settle::Yes syncs the disk first.
inline double TimeLoop(const std::string& root, const BbsShape& shape, RunWork work, Settle settle = Settle::No) {
  WriteListings(root, shape);
  if (settle == Settle::Yes) SettleDisk(root);
  std::vector<std::vector<std::string>> hostNames(static_cast<size_t>(shape.Areas));
  std::vector<AreaPaths> paths;
  for (int a = 0; a < shape.Areas; ++a) {
    for (int i = 0; i < shape.Records; ++i)
      hostNames[static_cast<size_t>(a)].push_back(HostFileName(FileAt(shape, a, i)));
    paths.push_back(PathsOf(root, shape, a));
  }
  double start = Now();
  for (int a = 0; a < shape.Areas; ++a)
    LoopOverArea(paths[static_cast<size_t>(a)], hostNames[static_cast<size_t>(a)], work);
  double seconds = Now() - start;
  CheckResult(root, shape, "loop", work);
  return seconds;
}

inline double Megabytes(long kb) { return static_cast<double>(kb) / 1024.0; }

// What the spawning itself adds to a child's peak RSS: fork copies the
// bench's own resident pages into the child's count.
inline long BaselineRssKb(const std::string& root) {
  Command command;
  command.Args = {"/bin/true"};
  command.Directory = root;
  return RunTimed(command, false).MaxRssKb;
}

inline std::string MakeRoot(const std::string& baseDir) {
  std::string pattern = baseDir + "/zelk-bench-XXXXXX";
  Check(::mkdtemp(pattern.data()) != nullptr, "cannot make a directory in", baseDir.c_str());
  return pattern;
}

// Large buffers go straight back to the system when freed, so that the
// bench stays small and does not swell the peak RSS of the children it forks.
inline void KeepBenchSmall() {
  ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

}  // namespace bench
