// Runs of every option set while a process plays the BBS beside them, as
// the BBS goes about its work: an upload's block appended to the .FBE, its
// record some milliseconds later, then its index entry; download counts
// incremented in place in random records. Afterwards no upload, no
// description, no block and no download is lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbsdata/file_index.h"
#include "testlib/archives.h"
#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

constexpr int Originals = 1500;

std::string OriginalName(int k) { return BlankFilled("F" + std::to_string(100000 + (k * 7919) % 100000) + ".ZIP"); }
std::string UploadName(int k) { return BlankFilled("U" + std::to_string(100000 + k) + ".ZIP"); }
// Texts the formatter changes only in letter case (/F makes "Desc 100123"
// of it, /DU upper-cases the one-line description again): they are
// compared in upper case.
std::string DescriptionOf(const std::string& name) { return "DESC " + name.substr(1, 6); }
std::string LineOf(const std::string& name) { return "LINE " + name.substr(1, 6); }
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Out of name order, each file with a one-block chain; every third block
// slot before them is one no record reaches.
void WriteArea(const TestBbs& bbs) {
  std::vector<FileRecord> listing;
  std::vector<ExtDescRecord> blocks;
  for (int k = 0; k < Originals; ++k) {
    if (k % 3 == 0) blocks.push_back(MakeExtBlock("GONE", {"DEAD"}, -1));
    std::string name = OriginalName(k);
    listing.push_back(MakeFileRecord(name, DescriptionOf(name), static_cast<int32_t>(blocks.size())));
    blocks.push_back(MakeExtBlock(name, {LineOf(name)}, -1));
  }
  WriteRecords(bbs.Host("BBS/AREA1.FB"), listing);
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), blocks);
}

bool WriteAll(int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size) == static_cast<ssize_t>(size); }

// The BBS, opening each file for each of its writes, until the stop file
// appears; then what it did goes to the tally file: the uploads made, and
// the downloads counted per name.
[[noreturn]] void PlayTheBbs(const TestBbs& bbs, const std::string& stop, const std::string& tally) {
  std::mt19937 random(12345);
  std::string fb = bbs.Host("BBS/AREA1.FB"), fbe = bbs.Host("BBS/AREA1.FBE"), idx = bbs.Host("BBS/FILES.IDX");
  std::map<std::string, int> downloads;
  int uploads = 0;
  while (!std::filesystem::exists(stop)) {
    std::string name = UploadName(uploads);
    ExtDescRecord block = MakeExtBlock(name, {LineOf(name)}, -1);
    int ext = ::open(fbe.c_str(), O_WRONLY | O_APPEND);
    if (ext < 0 || !WriteAll(ext, block.Bytes.data(), ExtDescRecord::Size)) _exit(2);
    off_t end = ::lseek(ext, 0, SEEK_CUR);  // where the append went
    ::close(ext);
    ::usleep(1000 + random() % 4000);
    FileRecord record = MakeFileRecord(name, DescriptionOf(name), int32_t(end / off_t(ExtDescRecord::Size)) - 1);
    int listing = ::open(fb.c_str(), O_WRONLY | O_APPEND);
    if (listing < 0 || !WriteAll(listing, record.Bytes.data(), FileRecord::Size)) _exit(3);
    ::close(listing);
    IndexRecord entry;
    entry.SetName(name);
    int index = ::open(idx.c_str(), O_WRONLY | O_APPEND);
    if (index < 0 || !WriteAll(index, entry.Bytes.data(), IndexRecord::Size)) _exit(4);
    ::close(index);
    ++uploads;
    for (int d = 0; d < 3; ++d) {
      int file = ::open(fb.c_str(), O_RDWR);
      struct stat st {};
      if (file < 0 || ::fstat(file, &st) != 0) _exit(5);
      off_t count = st.st_size / off_t(FileRecord::Size);
      off_t k = off_t(random() % uint32_t(count));
      FileRecord counted;
      if (::pread(file, counted.Bytes.data(), FileRecord::Size, k * off_t(FileRecord::Size)) !=
          static_cast<ssize_t>(FileRecord::Size)) {
        _exit(6);
      }
      counted.SetDownloads(static_cast<uint16_t>(counted.Downloads() + 1));
      if (::pwrite(file, counted.Bytes.data() + 82, 2, k * off_t(FileRecord::Size) + 82) != 2) _exit(7);
      ::close(file);
      ++downloads[counted.Name().Str()];
      ::usleep(200 + random() % 600);
    }
  }
  std::ostringstream out;
  out << uploads << "\n";
  for (const auto& [name, count] : downloads) out << name << "\t" << count << "\n";
  WriteBytes(tally, out.str());
  _exit(0);
}

struct Tally {
  int Uploads = 0;
  std::map<std::string, int> Downloads;
};

Tally ReadTally(const std::string& path) {
  Tally t;
  std::istringstream in(ReadBytes(path));
  std::string line;
  std::getline(in, line);
  t.Uploads = std::stoi(line);
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    t.Downloads[line.substr(0, tab)] = std::stoi(line.substr(tab + 1));
  }
  return t;
}

TEST(LiveBbs, NothingTheBbsWritesDuringAnyOptionSetIsLost) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteArea(bbs);
  int64_t indexBefore = static_cast<int64_t>(ReadBytes(bbs.Host("BBS/FILES.IDX")).size());
  std::string stop = bbs.Host("stop.flag"), tally = bbs.Host("bbs.tally");
  pid_t player = ::fork();
  if (player == 0) PlayTheBbs(bbs, stop, tally);
  const std::vector<std::vector<std::string>> optionSets = {
      {"/S", "/E"}, {"/E"}, {"/S"}, {"/F", "/E"}, {"/S:3", "/E", "/F", "/CR"}, {"/F"}, {"/DU", "/CO"}, {"/S:1"}, {},
  };
  int runs = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::vector<std::string>& args : optionSets) {
      RunResult run = RunZelk(bbs, args.empty() ? std::vector<std::string>{"/#:0-99"} : args);
      ASSERT_EQ(run.ExitCode, 0) << run.Output;
      ++runs;
    }
  }
  WriteBytes(stop, "");
  int status = 0;
  ::waitpid(player, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Tally done = ReadTally(tally);
  EXPECT_GT(done.Uploads, runs);  // the BBS kept busy through every run

  std::vector<FileRecord> listing = ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"));
  std::vector<ExtDescRecord> blocks = ReadRecords<ExtDescRecord>(bbs.Host("BBS/AREA1.FBE"));
  std::map<std::string, int> seen;
  std::string wrong;
  for (const FileRecord& r : listing) {
    std::string name = r.Name().Str();
    ++seen[name];
    if (Upper(r.Description().Str()) != DescriptionOf(name))
      wrong += name + ": description " + r.Description().Str() + "\n";
    int32_t at = r.ExtDescStart();
    if (at < 0 || static_cast<size_t>(at) >= blocks.size()) {
      wrong += name + ": no chain\n";
      continue;
    }
    const ExtDescRecord& b = blocks[static_cast<size_t>(at)];
    if (Upper(b.Line(1).Str()) != LineOf(name) || b.NextBlock() != -1)
      wrong += name + ": chain holds " + b.Line(1).Str() + "\n";
    auto counted = done.Downloads.find(name);
    int expected = counted == done.Downloads.end() ? 0 : counted->second;
    if (r.Downloads() != expected) {
      wrong += name + ": " + std::to_string(r.Downloads()) + " downloads, " + std::to_string(expected) + " counted\n";
    }
  }
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(listing.size(), static_cast<size_t>(Originals + done.Uploads));
  for (int k = 0; k < Originals; ++k) EXPECT_EQ(seen[OriginalName(k)], 1) << OriginalName(k);
  for (int k = 0; k < done.Uploads; ++k) EXPECT_EQ(seen[UploadName(k)], 1) << UploadName(k);
  int64_t indexAfter = static_cast<int64_t>(ReadBytes(bbs.Host("BBS/FILES.IDX")).size());
  EXPECT_EQ(indexAfter - indexBefore, int64_t(done.Uploads) * int64_t(IndexRecord::Size));
  EXPECT_FALSE(HostFileExists(bbs.Host("BBS/AREA1.$B")));
  EXPECT_FALSE(HostFileExists(bbs.Host("BBS/AREA1.$BE")));
}

}  // namespace

namespace {

// The BBS writing in the middle of the pass, at a known moment: the
// archiver of a re-import (/D), run while the first record is being
// treated, is a script that plays the BBS once. It appends a record and
// counts a download of the first record, in place.
struct BbsInThePass {
  TestBbs Bbs;
  std::string Listing;
  explicit BbsInThePass() {
    WriteStandardBbs(Bbs);
    Listing = Bbs.Host("BBS/AREA1.FB");
    WriteRecords(Listing, std::vector<FileRecord>{MakeFileRecord(BlankFilled("B.ZIP"), "b file", -1),
                                                  MakeFileRecord(BlankFilled("A.ZIP"), "a file", -1)});
    WriteRecords(Bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
    WriteBytes(Bbs.Host("FILES/B.ZIP"), "not really an archive");
    WriteRecords(Bbs.Host("late.rec"),
                 std::vector<FileRecord>{MakeFileRecord(BlankFilled("LATE.ZIP"), "late one", -1)});
    std::string hook = Bbs.Host("hook.sh");
    WriteBytes(hook,
               "#!/bin/sh\n"
               "[ -e '" +
                   Bbs.Host("hook.done") +
                   "' ] && exit 0\n"
                   "touch '" +
                   Bbs.Host("hook.done") +
                   "'\n"
                   "cat '" +
                   Bbs.Host("late.rec") + "' >> '" + Listing +
                   "'\n"
                   "printf '\\007\\000' | dd of='" +
                   Listing + "' bs=1 seek=82 conv=notrunc 2>/dev/null\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    WriteArchiveSlots(Bbs, {{1, true, "ZIP", hook + " ~AF"}});
  }
};

// A record the BBS appends during the pass is visited like the others (the
// listing is counted again until nothing new comes), and a download it
// counts in a record the pass is treating keeps its count: the pass writes
// back only what it changed. In place and through the commit alike.
TEST(LiveBbs, WhatTheBbsWritesDuringThePassIsTreatedAndKept) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/D", "/DU"}, std::vector<std::string>{"/D", "/DU", "/S", "/E"}}) {
    SCOPED_TRACE(args.size() == 2 ? "in place" : "through the commit");
    BbsInThePass area;
    RunResult run = RunZelk(area.Bbs, args);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    ASSERT_TRUE(HostFileExists(area.Bbs.Host("hook.done")));
    std::map<std::string, FileRecord> byName;
    for (const FileRecord& r : ReadRecords<FileRecord>(area.Listing)) byName[r.Name().Str()] = r;
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName[BlankFilled("LATE.ZIP")].Description().Str(), "LATE ONE");
    EXPECT_EQ(byName[BlankFilled("A.ZIP")].Description().Str(), "A FILE");
    EXPECT_EQ(byName[BlankFilled("B.ZIP")].Description().Str(), "B FILE");
    EXPECT_EQ(byName[BlankFilled("B.ZIP")].Downloads(), 7);
  }
}

}  // namespace
