/*
 * Builds the records of a BBS in memory and moves whole files between memory and the host. The
 * Make functions start from a fresh record and set only the fields they are given, so their
 * results can be changed further before they are turned into bytes. Writing and reading treat
 * failure differently: WriteHostFile throws, while ReadHostFile returns what it could get.
 */
#include "tools/bbs_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace bbswriter {

std::string BlankFilled(const std::string& name) {
  // The first dot ends the name part, so "DOC.TAR.GZ" becomes "DOC     .TAR.GZ". Without a dot,
  // substr takes the whole name; a base of 8 or more characters is left as it is.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  if (base.size() < 8) base.append(8 - base.size(), ' ');
  return base + extension;
}

ConfigRecord MakeConfig(const std::string& dataPath, uint8_t pointsMode, uint16_t kbPerPoint) {
  ConfigRecord config;
  config.SetDataPath(dataPath);
  config.SetPointsMode(pointsMode);
  config.SetKbPerPoint(kbPerPoint);
  return config;
}

AreaRecord MakeArea(const AreaSpec& spec) {
  AreaRecord area;
  area.SetAreaName(spec.Name);
  area.SetListingName(spec.ListingName);
  area.SetFilePath(spec.FilePath);
  area.SetAreaFlags(spec.Flags);
  area.SetListingPath(spec.ListingPath);
  return area;
}

ArchiverTableRecord MakeArchiverTable(const std::vector<ArchiverSlot>& slots) {
  ArchiverTableRecord table;
  for (const ArchiverSlot& slot : slots) {
    table.SetActive(slot.Number, slot.Active);
    table.SetExtension(slot.Number, slot.Extension);
    table.SetExtractCommand(slot.Number, slot.Command);
  }
  return table;
}

std::vector<ArchiverSlot> NumberedSlots(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<ArchiverSlot> slots;
  // Slot numbers start at 1, hence k + 1; entries beyond the table's capacity are dropped without
  // an error.
  for (size_t k = 0; k < entries.size() && k < ArchiverTableRecord::EntryCount; ++k) {
    slots.push_back({static_cast<int>(k + 1), true, entries[k].first, entries[k].second});
  }
  return slots;
}

std::vector<IndexRecord> MakeIndex(int16_t sortedRecords, const std::vector<IndexName>& names) {
  // Record 0 is the header, so three names make four records and an empty list still makes one.
  // The header keeps its count in the field that holds the area number in the other records.
  std::vector<IndexRecord> records(names.size() + 1);
  records[0].SetArea(sortedRecords);
  for (size_t i = 0; i < names.size(); ++i) {
    records[i + 1].SetName(names[i].Name);
    records[i + 1].SetArea(names[i].Area);
  }
  return records;
}

FileRecord MakeFileRecord(const std::string& name, const std::string& description, int32_t extDescStart, int32_t size) {
  FileRecord record;
  record.SetName(name);
  record.SetDescription(description);
  record.SetExtDescStart(extDescStart);
  record.SetFileSize(size);
  return record;
}

ExtDescRecord MakeExtBlock(const std::string& owner, const std::vector<std::string>& lines, int32_t next) {
  ExtDescRecord block;
  block.SetOwnerName(owner);
  // Lines that do not fit in the block are dropped; the caller has to split longer text and link
  // the blocks through next.
  for (size_t k = 0; k < lines.size() && k < ExtDescRecord::LineCount; ++k) {
    block.SetLine(static_cast<int>(k + 1), lines[k]);
  }
  block.SetNextBlock(next);
  return block;
}

namespace {

// The error number comes in as an argument because building the message could change errno.
[[noreturn]] void Fail(const char* what, const std::string& hostPath, int err) {
  throw std::runtime_error(std::string(what) + " " + hostPath + ": " + std::strerror(err));
}

}  // namespace

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  std::filesystem::path parent = std::filesystem::path(hostPath).parent_path();
  std::error_code ec;
  // An error here is not reported: if the directory is really missing, the open below fails and
  // throws. The parent is empty for a bare file name.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot create", hostPath, errno);
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done until all are written.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved before close, which may overwrite errno. A write that returns 0 sets no errno, so it
      // is reported as a full disk.
      int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      Fail("cannot write", hostPath, err);
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) Fail("cannot close", hostPath, errno);
}

std::string ReadHostFile(const std::string& hostPath) {
  std::string bytes;
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened gives the same result as an empty one.
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace bbswriter
