// /S /E while the BBS goes on: uploads appended all through the run, a
// SIGTERM or Ctrl-C in the middle of it, and the host names the BBS knows.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testlib/bbs_builder.h"
#include "testlib/crash_harness.h"

using namespace testlib;

namespace {

std::string OriginalName(int k) { return "F" + std::to_string(100000 + (k * 7919) % 100000) + ".ZIP"; }
std::string UploadName(int k) { return "U" + std::to_string(100000 + k) + ".ZIP"; }

ExtDescRecord OwnBlock(const std::string& name, int line, int32_t next) {
  return MakeExtBlock(name, {"line " + std::to_string(line) + " of " + name}, next);
}

// count files out of name order, each with a chain of two blocks, the first
// blocks in the first half of the .FBE and the second ones in the second
// half, in reverse order.
void WriteBigArea(const TestBbs& bbs, const std::string& host, int count) {
  std::vector<FileRecord> listing;
  std::vector<ExtDescRecord> blocks(static_cast<size_t>(2 * count));
  for (int k = 0; k < count; ++k) {
    std::string name = BlankFilled(OriginalName(k));
    int32_t second = 2 * count - 1 - k;
    blocks[static_cast<size_t>(k)] = OwnBlock(name, 1, second);
    blocks[static_cast<size_t>(second)] = OwnBlock(name, 2, -1);
    listing.push_back(MakeFileRecord(name, "about " + name, k));
  }
  WriteRecords(bbs.Host("BBS/" + host + ".FB"), listing);
  WriteRecords(bbs.Host("BBS/" + host + ".FBE"), blocks);
}

// Uploads every two milliseconds until the stop file appears: two blocks,
// then the record that points at them. How many were made goes into the
// file counted.
[[noreturn]] void Upload(const TestBbs& bbs, const std::string& stop, const std::string& counted) {
  // A DOS program under an emulator: the end it seeks to is where it writes.
  int ext = ::open(bbs.Host("BBS/AREA1.FBE").c_str(), O_WRONLY);
  int listing = ::open(bbs.Host("BBS/AREA1.FB").c_str(), O_WRONLY | O_APPEND);
  if (ext < 0 || listing < 0) _exit(2);
  int k = 0;
  for (; !std::filesystem::exists(stop); ++k) {
    std::string name = BlankFilled(UploadName(k));
    ExtDescRecord first = OwnBlock(name, 1, -1);
    // The BBS knows where its blocks go: at the end, one after the other.
    off_t end = ::lseek(ext, 0, SEEK_END);
    int32_t at = static_cast<int32_t>(end / static_cast<off_t>(ExtDescRecord::Size));
    first.SetNextBlock(at + 1);
    ExtDescRecord both[2] = {first, OwnBlock(name, 2, -1)};
    std::string bytes(reinterpret_cast<const char*>(both[0].Bytes.data()), ExtDescRecord::Size);
    bytes.append(reinterpret_cast<const char*>(both[1].Bytes.data()), ExtDescRecord::Size);
    if (::pwrite(ext, bytes.data(), bytes.size(), end) != static_cast<ssize_t>(bytes.size())) _exit(3);
    FileRecord record = MakeFileRecord(name, "about " + name, at);
    if (::write(listing, record.Bytes.data(), FileRecord::Size) != static_cast<ssize_t>(FileRecord::Size)) {
      _exit(3);
    }
    ::usleep(2000);
  }
  WriteBytes(counted, std::to_string(k));
  _exit(0);
}

// Every record's description and chain are its own: both name it.
std::string CheckOwnDescriptions(const std::vector<FileRecord>& listing, const std::vector<ExtDescRecord>& blocks) {
  for (const FileRecord& r : listing) {
    std::string name = r.Name().Str();
    if (r.Description().Str() != "about " + name) return name + ": description " + r.Description().Str();
    int32_t at = r.ExtDescStart();
    for (int line = 1; line <= 2; ++line) {
      if (at < 0 || static_cast<size_t>(at) >= blocks.size())
        return name + ": chain ends at line " + std::to_string(line);
      const ExtDescRecord& b = blocks[static_cast<size_t>(at)];
      if (b.Line(1).Str() != "line " + std::to_string(line) + " of " + name) {
        return name + ": block " + std::to_string(at) + " holds " + b.Line(1).Str();
      }
      at = b.NextBlock();
    }
    if (at != -1) return name + ": chain goes on after two blocks";
  }
  return "";
}

TEST(LiveUploads, UploadsDuringASortAndPackAreKeptWithTheirOwnDescriptions) {
  constexpr int Originals = 3000;
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteBigArea(bbs, "AREA1", Originals);
  std::string stop = bbs.Host("stop.flag"), counted = bbs.Host("uploads.count");
  pid_t uploader = ::fork();
  if (uploader == 0) Upload(bbs, stop, counted);
  RunResult run = RunZelk(bbs, {"/S", "/E"});
  WriteBytes(stop, "");
  int status = 0;
  ::waitpid(uploader, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  int uploads = std::stoi(ReadBytes(counted));
  EXPECT_GT(uploads, 5);  // the run took long enough to be disturbed

  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"));
  std::vector<ExtDescRecord> blocks = ReadRecords<ExtDescRecord>(bbs.Host("BBS/AREA1.FBE"));
  std::map<std::string, int> seen;
  for (const FileRecord& r : listing) ++seen[r.Name().Str()];
  EXPECT_EQ(listing.size(), static_cast<size_t>(Originals + uploads));
  for (int k = 0; k < Originals; ++k) EXPECT_EQ(seen[BlankFilled(OriginalName(k))], 1) << OriginalName(k);
  for (int k = 0; k < uploads; ++k) EXPECT_EQ(seen[BlankFilled(UploadName(k))], 1) << UploadName(k);
  EXPECT_EQ(CheckOwnDescriptions(listing, blocks), "");
  // The records that came in after the sort decision follow the sorted
  // ones in the order they came, and those before it are in name order.
  size_t firstUpload = 0;
  while (firstUpload < listing.size() && listing[firstUpload].Name().Str()[0] == 'F') ++firstUpload;
  for (size_t i = 1; i < firstUpload; ++i) EXPECT_LT(listing[i - 1].Name().Str(), listing[i].Name().Str());
  for (size_t i = firstUpload + 1; i < listing.size(); ++i) {
    EXPECT_LT(listing[i - 1].Name().Str(), listing[i].Name().Str()) << "upload order at " << i;
  }
  EXPECT_FALSE(HostFileExists(bbs.Host("BBS/AREA1.$B")));
  EXPECT_FALSE(HostFileExists(bbs.Host("BBS/AREA1.$BE")));
}

// An area as an earlier sort and pack left it: count files in name order,
// each chain of two blocks in place, one after the other.
void WriteSettledArea(const TestBbs& bbs, const std::string& host, int count) {
  std::vector<FileRecord> listing;
  std::vector<ExtDescRecord> blocks;
  for (int k = 0; k < count; ++k) {
    std::string name = BlankFilled("F" + std::to_string(100000 + k) + ".ZIP");
    blocks.push_back(OwnBlock(name, 1, 2 * k + 1));
    blocks.push_back(OwnBlock(name, 2, -1));
    listing.push_back(MakeFileRecord(name, "about " + name, 2 * k));
  }
  WriteRecords(bbs.Host("BBS/" + host + ".FB"), listing);
  WriteRecords(bbs.Host("BBS/" + host + ".FBE"), blocks);
}

// On a settled area the sort and the pack move nothing and the records get
// their changes (here the offline flag: the files are not on disk) in
// place, while the BBS appends.
TEST(LiveUploads, UploadsDuringTheRunOfASettledAreaKeepTheirOwnDescriptions) {
  constexpr int Originals = 3000;
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteSettledArea(bbs, "AREA1", Originals);
  std::string stop = bbs.Host("stop.flag"), counted = bbs.Host("uploads.count");
  pid_t uploader = ::fork();
  if (uploader == 0) Upload(bbs, stop, counted);
  RunResult run = RunZelk(bbs, {"/S", "/E", "/CO"});
  WriteBytes(stop, "");
  int status = 0;
  ::waitpid(uploader, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  int uploads = std::stoi(ReadBytes(counted));
  EXPECT_GT(uploads, 0);

  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"));
  std::vector<ExtDescRecord> blocks = ReadRecords<ExtDescRecord>(bbs.Host("BBS/AREA1.FBE"));
  ASSERT_EQ(listing.size(), static_cast<size_t>(Originals + uploads));
  std::map<std::string, int> seen;
  for (const FileRecord& r : listing) ++seen[r.Name().Str()];
  for (int k = 0; k < uploads; ++k) EXPECT_EQ(seen[BlankFilled(UploadName(k))], 1) << UploadName(k);
  EXPECT_EQ(CheckOwnDescriptions(listing, blocks), "");
  for (int k = 0; k < Originals; ++k) {
    const FileRecord& r = listing[static_cast<size_t>(k)];
    EXPECT_EQ(r.Name().Str(), BlankFilled("F" + std::to_string(100000 + k) + ".ZIP"));
    EXPECT_NE(r.Flags() & FlagOffline, 0) << k;
  }
  EXPECT_FALSE(HostFileExists(bbs.Host("BBS/AREA1.$B")));
  EXPECT_FALSE(HostFileExists(bbs.Host("BBS/AREA1.$BE")));
}

// A run stopped by a signal part way through leaves files that the next run
// completes: the result is that of one or of two undisturbed runs.
TEST(LiveUploads, SigtermAndCtrlCInTheMiddleLeaveWhatTheNextRunCompletes) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{}, AreaSpec{.ListingName = "AREA2"}});
  WriteBigArea(bbs, "AREA1", 2000);
  WriteBigArea(bbs, "AREA2", 2000);
  TreeSnapshot initial = SnapshotTree(bbs);
  Baseline once = RunUndisturbed(bbs, initial, {"/S", "/E"});
  Baseline twice = RunUndisturbed(bbs, once.After, {"/S", "/E"});
  ASSERT_EQ(once.Run.ExitCode, 0);
  // Time one run to know where its middle is.
  RestoreTree(bbs, initial);
  auto began = std::chrono::steady_clock::now();
  RunZelk(bbs, {"/S", "/E"});
  auto length = std::chrono::steady_clock::now() - began;
  struct Stop {
    int Signal;
    int ExitCode;
  };
  for (Stop stop : {Stop{SIGTERM, 128 + SIGTERM}, Stop{SIGINT, 255}}) {
    int interrupted = 0;
    for (int tenth : {1, 2, 3, 4, 5, 6, 7, 8}) {
      SCOPED_TRACE("signal " + std::to_string(stop.Signal) + " at " + std::to_string(tenth) + "/10");
      RestoreTree(bbs, initial);
      StartedRun started = StartZelk(bbs, {"/S", "/E"});
      std::this_thread::sleep_for(length * tenth / 10);
      ::kill(started.Pid, stop.Signal);
      RunResult stopped = WaitForRun(started);
      if (stopped.ExitCode != 0) {
        ++interrupted;
        // A signal that comes before the handlers are in place ends the
        // process as the system does.
        EXPECT_TRUE(stopped.ExitCode == stop.ExitCode || stopped.ExitCode == 128 + stop.Signal)
            << stopped.ExitCode << stopped.Output;
      }
      // The next night: the stopped run was the last to write the files.
      SetBackExtDescFiles(bbs.Root, 3600);
      RunResult again = RunZelk(bbs, {"/S", "/E"});
      ASSERT_EQ(again.ExitCode, 0) << again.Output;
      // Each area is as after one run, or after two when the stopped run
      // had marked its commit there.
      TreeSnapshot after = SnapshotTree(bbs);
      for (const char* area : {"BBS/AREA1", "BBS/AREA2"}) {
        for (const char* ext : {".$B", ".$BE"}) EXPECT_EQ(after.count(std::string(area) + ext), 0u);
        std::string fb = std::string(area) + ".FB", fbe = std::string(area) + ".FBE";
        bool asOnce = after.at(fb).Bytes == once.After.at(fb).Bytes && after.at(fbe).Bytes == once.After.at(fbe).Bytes;
        bool asTwice =
            after.at(fb).Bytes == twice.After.at(fb).Bytes && after.at(fbe).Bytes == twice.After.at(fbe).Bytes;
        EXPECT_TRUE(asOnce || asTwice) << area;
      }
    }
    // The timing is the machine's: most of the signals, not all, come in time.
    EXPECT_GE(interrupted, 2) << "signal " << stop.Signal;
  }
}

TEST(LiveUploads, LowerCaseHostNamesStayAsTheyAre) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteBigArea(bbs, "AREA1", 20);
  std::filesystem::rename(bbs.Host("BBS/AREA1.FB"), bbs.Host("BBS/area1.fb"));
  std::filesystem::rename(bbs.Host("BBS/AREA1.FBE"), bbs.Host("BBS/area1.fbe"));
  struct stat before {};
  ASSERT_EQ(stat(bbs.Host("BBS/area1.fb").c_str(), &before), 0);
  RunResult run = RunZelk(bbs, {"/S", "/E"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(bbs.Host("BBS"))) {
    std::string name = entry.path().filename().string();
    if (name.rfind("area1", 0) == 0 || name.rfind("AREA1", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"area1.fb", "area1.fbe"}));
  struct stat after {};
  ASSERT_EQ(stat(bbs.Host("BBS/area1.fb").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/area1.fb"));
  ASSERT_EQ(listing.size(), 20u);
  EXPECT_LT(listing[0].Name().Str(), listing[19].Name().Str());
  EXPECT_EQ(CheckOwnDescriptions(listing, ReadRecords<ExtDescRecord>(bbs.Host("BBS/area1.fbe"))), "");
}

}  // namespace
