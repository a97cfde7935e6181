/*
 * Makes archives for tests, either by laying the members out in a staging directory and running
 * the host's archiver there, or, for LZH, by building the bytes directly. The kind string selects
 * the tool, the extraction template and the way of making, so a new kind has to be added in each
 * of those functions. CanUse should be asked before MakeArchive, which throws when the tool fails.
 * The last two functions put the archiver table and a copy of the program into the test's BBS.
 */
#include "testlib/archives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "bbsdata/archive_table.h"

namespace testlib {

namespace fs = std::filesystem;

namespace {

// Runs a tool in a directory with its output discarded; its exit code.
int RunTool(const std::vector<std::string>& argv, const std::string& cwd) {
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when the exec failed. _exit ends the child without running the test's exit
    // handlers or flushing its buffers a second time. As in a shell, 127 means the program could
    // not be started; 126 is used for the directory.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Low byte first; Put32 likewise writes its low half first, so 5A210000h becomes 00 00 21 5A, the
// time before the date.
void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// CRC-16 as LZH archives carry it (polynomial A001h, reflected, from 0).
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// A level-0 LZH archive of stored ("-lh0-") members, ended by a zero byte.
std::string LzhArchive(const std::vector<Member>& members) {
  std::string archive;
  for (const Member& m : members) {
    std::string header = "-lh0-";
    Put32(header, uint32_t(m.Content.size()));  // packed size
    Put32(header, uint32_t(m.Content.size()));  // original size
    Put32(header, 0x5A210000);                  // DOS time and date: 2025-01-01 00:00
    header += char(0x20);                       // attribute: archive
    header += char(0);                          // header level
    // One byte holds the name's length and one the header's. The header is 22 bytes plus the name,
    // so a name may have at most 233 bytes.
    header += char(m.Name.size());
    header += m.Name;
    Put16(header, Crc16(m.Content));
    // The sum, modulo 256, covers the header from the method to the CRC, so it is taken once all
    // of that is in place. The size and sum bytes themselves are not counted in either.
    uint8_t sum = 0;
    for (unsigned char ch : header) sum = uint8_t(sum + ch);
    archive += char(header.size());
    archive += char(sum);
    archive += header + m.Content;
  }
  return archive + '\0';
}

void Stage(const std::string& stage, const Member& m) {
  fs::path path = fs::path(stage) / m.Name;
  fs::create_directories(path.parent_path());
  // For a link, Content and Mode are not used; the return also keeps chmod from following the link
  // to its target.
  if (!m.LinkTarget.empty()) {
    fs::create_symlink(m.LinkTarget, path);
    return;
  }
  WriteBytes(path.string(), m.Content);
  // Set explicitly, because the mode a new file gets depends on the umask.
  chmod(path.c_str(), m.Mode);
}

}  // namespace

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    // After the last entry end equals the length, so start goes one past it and the loop ends.
    start = end + 1;
  }
  return false;
}

std::string ExtractProgram(const std::string& kind) {
  if (kind == "ZIP") return "unzip";
  if (kind == "ARJ") return "arj";
  if (kind == "LZH") return "lha";
  return "7z";
}

std::string ExtractTemplate(const std::string& kind) {
  // The switches -C of unzip and -ssc- of 7z make names match in either case.
  if (kind == "ZIP") return "unzip -o -j -C -qq ~AF ~AI -d ~AP";
  if (kind == "ARJ") return "arj e -y ~AF ~AP ~AI file_id.diz desc.sdi";
  if (kind == "LZH") return "lha -xfiqw=~AP ~AF ~AI file_id.diz desc.sdi";
  return "7z e -y -ssc- -o~AP ~AF ~AI";
}

bool CanUse(const std::string& kind) {
  if (!HaveProgram(ExtractProgram(kind))) return false;
  if (kind == "ZIP") return HaveProgram("zip");
  return true;  // arj and 7z make their own archives; LZH is written here
}

void MakeArchive(const std::string& kind, const std::string& hostPath, const std::vector<Member>& members) {
  fs::create_directories(fs::path(hostPath).parent_path());
  if (kind == "LZH") {
    WriteBytes(hostPath, LzhArchive(members));
    return;
  }
  std::string stage = hostPath + ".stage";
  fs::remove_all(stage);
  fs::create_directories(stage);
  std::vector<std::string> names;
  for (const Member& m : members) {
    Stage(stage, m);
    names.push_back(m.Name);
  }
  // The tool runs inside the staging directory, so the archive needs an absolute path, while the
  // member names stay relative to that directory.
  std::string archive = fs::absolute(hostPath).string();
  std::vector<std::string> argv;
  if (kind == "ZIP") argv = {"zip", "-q", "-X", "-y", archive};
  if (kind == "ARJ") argv = {"arj", "a", "-y", archive};
  if (kind == "7Z") argv = {"7z", "a", "-bd", "-y", archive};
  argv.insert(argv.end(), names.begin(), names.end());
  int code = RunTool(argv, stage);
  // Removed before the exit code is looked at, so a failed tool leaves no staging directory
  // behind.
  fs::remove_all(stage);
  if (code != 0) throw std::runtime_error("cannot make " + hostPath + " with " + argv[0]);
}

void WriteArchiveSlots(const TestBbs& bbs, const std::vector<Slot>& slots) {
  WriteRecords(bbs.Host("BBS/ARCHIVE.DAT"), std::vector<ArchiverTableRecord>{bbswriter::MakeArchiverTable(slots)});
}

std::string CopyProgram(const TestBbs& bbs, const std::string& directory, const std::string& binary) {
  fs::create_directories(bbs.Host(directory));
  std::string copy = bbs.Host(directory + "/zelk");
  fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
  return copy;
}

}  // namespace testlib
