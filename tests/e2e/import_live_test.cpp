// An import while another program appends uploads to the same files, as the
// BBS does: blocks, then the record pointing to them, then the index entry.
// Nothing either side appends is overwritten, every chain stays whole, and
// every name reaches the index once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbsdata/file_index.h"
#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

// The list names run from NEW10000 to NEW11499, so the number part stays five digits, which the
// checks rely on when they cut it out again.
constexpr int Entries = 1500;

// Starting at 100000 gives UP and six digits, eight characters in all, and the prefix is what
// tells an upload from a list entry in the checks.
std::string UploadName(int k) { return "UP" + std::to_string(100000 + k) + ".ZIP"; }

// Appends one whole record at the end and returns its number.
int64_t AppendAtEnd(int fd, const void* bytes, size_t size) {
  // A failed or short write ends the forked child with _exit, which skips the exit handlers and
  // buffered output it shares with the test process; the parent sees the code in the wait status.
  if (::write(fd, bytes, size) != static_cast<ssize_t>(size)) _exit(3);
  // After an O_APPEND write the offset stands just behind the bytes written, wherever the end was
  // by then. With three records' worth of bytes behind it, (3 - 1) gives record number 2.
  return (::lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(size)) / static_cast<off_t>(size);
}

// The uploads, until the stop file is there: one block, its record, its
// index entry.
[[noreturn]] void Upload(const TestBbs& bbs, const std::string& stop) {
  int ext = ::open(bbs.Host("BBS/AREA1.FBE").c_str(), O_WRONLY | O_APPEND);
  int listing = ::open(bbs.Host("BBS/AREA1.FB").c_str(), O_WRONLY | O_APPEND);
  int index = ::open(bbs.Host("BBS/FILES.IDX").c_str(), O_WRONLY | O_APPEND);
  if (ext < 0 || listing < 0 || index < 0) _exit(2);
  // The stop file is looked at only between rounds, so an upload once begun gets its block, record
  // and index entry.
  for (int k = 0; !std::filesystem::exists(stop); ++k) {
    std::string name = BlankFilled(UploadName(k));
    ExtDescRecord block = MakeExtBlock(name, {"uploaded " + std::to_string(k)}, -1);
    int64_t at = AppendAtEnd(ext, block.Bytes.data(), ExtDescRecord::Size);
    FileRecord record = MakeFileRecord(name, "upload", static_cast<int32_t>(at));
    AppendAtEnd(listing, record.Bytes.data(), FileRecord::Size);
    IndexRecord entry;
    entry.SetName(name);
    AppendAtEnd(index, entry.Bytes.data(), IndexRecord::Size);
    ::usleep(100);
  }
  _exit(0);
}

TEST(ImportLive, UploadsDuringTheImportAreKept) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  std::string list;
  for (int k = 0; k < Entries; ++k) {
    std::string name = "NEW" + std::to_string(10000 + k) + ".ZIP";
    WriteBytes(bbs.Host("FILES/" + name), "x");
    list += name + " new " + std::to_string(k) + "\n";
    // Seven lines take two blocks of five, so the import has to link blocks while the uploader
    // appends to the same file.
    for (int line = 1; line <= 7; ++line) list += "| " + std::to_string(k) + "." + std::to_string(line) + "\n";
  }
  WriteList(bbs, "FILES/FILES.BBS", list);

  pid_t uploader = ::fork();
  ASSERT_GE(uploader, 0);
  std::string stop = bbs.Host("stop");
  // Upload never returns, so only the parent runs the import and the checks.
  if (uploader == 0) Upload(bbs, stop);
  RunResult run = RunZelk(bbs, {"/I"});
  // Written before any check on the run, so the child is stopped and waited for even when the
  // import failed.
  WriteBytes(stop, "");
  int status = 0;
  ::waitpid(uploader, &status, 0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;

  std::vector<FileRecord> files = ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"));
  std::vector<ExtDescRecord> blocks = ReadRecords<ExtDescRecord>(bbs.Host("BBS/AREA1.FBE"));
  std::map<std::string, int> listed;
  int uploads = 0;
  for (const FileRecord& f : files) {
    std::string name = f.Name().Str();
    ++listed[name];
    std::vector<std::string> lines;
    // The limit of 50 lines ends the walk after ten blocks should a chain lead back into itself.
    for (int32_t p = f.ExtDescStart(); p >= 0 && p < int32_t(blocks.size()) && lines.size() < 50;
         p = blocks[size_t(p)].NextBlock()) {
      EXPECT_EQ(blocks[size_t(p)].OwnerName().Str(), name)
          << "a block of another file in the chain of " << name << " at " << p << " of " << blocks.size() << " start "
          << f.ExtDescStart();
      for (int k = 1; k <= 5; ++k) lines.push_back(blocks[size_t(p)].Line(k).Str());
    }
    if (name.rfind("UP", 0) == 0) {
      ++uploads;
      ASSERT_FALSE(lines.empty()) << name;
      EXPECT_EQ(lines[0].rfind("uploaded ", 0), 0u) << name;
    } else {
      // NEW10042.ZIP gives 10042 and so entry 42, whose lines must read 42.1 to 42.7.
      int k = std::stoi(name.substr(3, 5)) - 10000;
      ASSERT_EQ(lines.size(), 10u) << name;
      for (int line = 1; line <= 7; ++line)
        EXPECT_EQ(lines[size_t(line - 1)], std::to_string(k) + "." + std::to_string(line));
    }
  }
  EXPECT_GT(uploads, 0);
  int imported = 0;
  for (const auto& [name, count] : listed) {
    EXPECT_EQ(count, 1) << name;
    if (name.rfind("NEW", 0) == 0) ++imported;
  }
  EXPECT_EQ(imported, Entries);
  std::map<std::string, int> indexed;
  for (const IndexRecord& r : ReadRecords<IndexRecord>(bbs.Host("BBS/FILES.IDX"))) ++indexed[r.Name().Str()];
  // A listed name the index lacks counts as 0 here and fails; the header's own name is never asked
  // for.
  for (const auto& [name, count] : listed) EXPECT_EQ(indexed[name], 1) << name;
}

}  // namespace
