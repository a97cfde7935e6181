/*
 * Runs the maintenance program on a generated file area while forked processes append uploads to
 * the same files, and reports records that were lost, doubled or altered. The text that each
 * listed record and each upload must show is worked out before the run starts. The uploading nodes
 * take turns through a lock file, writing an upload's blocks before the record that points to
 * them. Once the run and the nodes have ended, the whole records of the listing are matched with
 * the expected texts.
 */
#include "testlib/live_check.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <random>

#include "maint/area_generator.h"
#include "testlib/model_run.h"

namespace testlib {

using model::MaintOptions;

// Only sorting and packing are asked for: CheckLiveRun reports a listed record that is gone, so a
// set that drops records would not fit.
std::vector<MaintOptions> LiveOptionSets() {
  return {{.Pack = true},
          {.Sort = true},
          {.Sort = true, .SortField = 1, .Descending = true},
          {.Sort = true, .Pack = true},
          {.Sort = true, .SortField = 3, .Pack = true}};
}

namespace {

// A text for a message: its lines joined by " / ", cut at 160 characters.
std::string Escaped(const std::string& text) {
  // The cut counts characters of the original text, so the result can be longer: each newline
  // becomes three characters.
  std::string out;
  for (char c : text.substr(0, 160))
    out += c == '\n' ? std::string(" / ") : std::string(1, c >= 0x20 && c < 0x7F ? c : '?');
  return "\"" + out + (text.size() > 160 ? "...\"" : "\"");
}

// What identifies a listed record: every byte but the start pointer, the
// only field /E and /S may change.
std::string Identity(std::string record) {
  model::PutInt32(record, model::ExtStartAt, 0);
  return record;
}

// A length byte, the text, then zeros: "upload 1/2" with capacity 45 gives a 10, the ten
// characters and 35 zeros. A text longer than capacity would make the field grow and shift what
// follows it in the record.
std::string Counted(const std::string& text, size_t capacity) {
  std::string field(capacity + 1, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

std::string UploadRecord(int node, int upload, int32_t start) {
  std::string r(model::RecordSize, '\0');
  char name[32];
  // The name always takes 12 characters, and CheckLiveRun knows an upload by it. Node 11 would
  // repeat the names of node 1, and upload 100 that of upload 0, so names are distinct only within
  // those limits.
  std::snprintf(name, sizeof name, "UP%d_%02d  .ZIP", node % 10, upload % 100);
  r.replace(model::NameAt, 13, Counted(name, model::NameCapacity));
  r.replace(model::DescriptionAt, 46, Counted("upload " + std::to_string(node) + "/" + std::to_string(upload), 45));
  model::PutInt32(r, model::ExtStartAt, start);
  r[model::FlagsAt] = 0x0C;
  return r;
}

std::string UploadBlock(int node, int upload, int block, int32_t next) {
  std::string b(model::BlockSize, '\0');
  b.replace(model::OwnerAt, 13, Counted("UPLOAD", model::NameCapacity));
  for (size_t k = 0; k < 2; ++k) {
    std::string line = "node " + std::to_string(node) + " upload " + std::to_string(upload) + " block " +
                       std::to_string(block) + " line " + std::to_string(k + 1);
    b.replace(model::FirstLineAt + model::LineStride * k, 46, Counted(line, model::TextCapacity));
  }
  model::PutInt32(b, model::NextBlockAt, next);
  return b;
}

// An upload's chain of one or two blocks as it lies from block first on.
std::string UploadChain(int node, int upload, int32_t first) {
  // Even uploads get one block, odd ones two. Upload 3 from block 20 on fills blocks 20 and 21: 20
  // points to 21, and 21 ends the chain with -1.
  int blocks = 1 + upload % 2;
  std::string chain;
  for (int k = 0; k < blocks; ++k) chain += UploadBlock(node, upload, k, k + 1 < blocks ? first + k + 1 : -1);
  return chain;
}

// Appends bytes at the end of a file the way the BBS does: the end taken
// from the file's length under the nodes' own lock, then written there.
int64_t AppendAtEnd(const std::string& path, const std::string& lock, const std::string& bytes, size_t unit) {
  // A flock belongs to the open file, and a descriptor inherited over fork would share it, so each
  // call opens the lock file anew. Closing lockFd releases the lock and therefore comes after the
  // write.
  int lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
  if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0) _exit(3);
  int fd = ::open(path.c_str(), O_RDWR);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) _exit(4);
  // Rounds down to whole units: 130 bytes in units of 64 give number 2, and writing starts at byte
  // 128.
  int64_t number = st.st_size / static_cast<int64_t>(unit);
  if (::pwrite(fd, bytes.data(), bytes.size(), number * static_cast<int64_t>(unit)) !=
      static_cast<ssize_t>(bytes.size())) {
    _exit(5);
  }
  ::close(fd);
  ::close(lockFd);
  return number;
}

// One node: its uploads one after another, each a chain of one or two
// blocks and then its record, with random pauses between the appends.
[[noreturn]] void UploadingNode(const TestBbs& bbs, uint64_t seed, int node, const LiveRun& live) {
  // Each node draws its own pauses, which the same seed repeats; how they interleave with the run
  // can still vary.
  std::mt19937_64 random(seed * 7919 + static_cast<uint64_t>(node));
  auto pause = [&] {
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, live.MaxPauseMicros)(random)));
  };
  const std::string fb = bbs.Host("BBS/AREA1.FB"), fbe = bbs.Host("BBS/AREA1.FBE"), lock = bbs.Host("nodes.lock");
  for (int u = 0; u < live.UploadsPerNode; ++u) {
    pause();
    // Where the chain will lie is known only under the lock: the links are
    // made relative to the end found there.
    int lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0) _exit(3);
    struct stat st {};
    if (::stat(fbe.c_str(), &st) != 0) _exit(4);
    int32_t first = static_cast<int32_t>(st.st_size / static_cast<off_t>(model::BlockSize));
    std::string chain = UploadChain(node, u, first);
    int fd = ::open(fbe.c_str(), O_RDWR);
    if (fd < 0 ||
        ::pwrite(fd, chain.data(), chain.size(), static_cast<off_t>(first) * static_cast<off_t>(model::BlockSize)) !=
            static_cast<ssize_t>(chain.size())) {
      _exit(5);
    }
    ::close(fd);
    ::close(lockFd);
    // No lock is held during this pause, so the run can meet a chain that no record points to yet,
    // and the record appended afterwards still uses the block number found before it.
    pause();
    AppendAtEnd(fb, lock, UploadRecord(node, u, first), model::RecordSize);
  }
  // _exit skips destructors and exit handlers, which in this child would act on copies of the
  // parent's objects.
  _exit(0);
}

// A pointer beyond the end would reach the uploads' blocks once they are
// appended, and a record's own text would change with them: such pointers
// end their chains at -1 here instead.
void EndPointersBeyondTheEnd(model::AreaBytes& area) {
  const int64_t blockCount = static_cast<int64_t>(area.ExtDesc.size() / model::BlockSize);
  auto fix = [&](std::string& bytes, size_t at) {
    // With 10 blocks, pointers up to 9 stay as they are, negative ones included, and 10 or more
    // become -1.
    if (model::GetInt32(bytes, at) >= blockCount) model::PutInt32(bytes, at, -1);
  };
  for (size_t at = 0; at + model::RecordSize <= area.Listing.size(); at += model::RecordSize)
    fix(area.Listing, at + model::ExtStartAt);
  for (size_t at = 0; at + model::BlockSize <= area.ExtDesc.size(); at += model::BlockSize)
    fix(area.ExtDesc, at + model::NextBlockAt);
}

}  // namespace

std::vector<std::string> CheckLiveRun(uint64_t seed, const MaintOptions& options, const LiveRun& live) {
  model::GeneratorLimits limits;
  limits.PartialTails = false;  // the BBS appends whole records to whole files
  model::AreaBytes area = model::GenerateArea(seed, limits);
  EndPointersBeyondTheEnd(area);
  const std::string head = "live seed " + std::to_string(seed) + " [" + model::OptionText(options) + "] " +
                           std::to_string(live.Nodes) + " node(s): ";

  // Each listed record's identity and text; each upload's text.
  std::multimap<std::string, std::string> listed;
  for (size_t at = 0; at + model::RecordSize <= area.Listing.size(); at += model::RecordSize) {
    std::string record = area.Listing.substr(at, model::RecordSize);
    listed.emplace(Identity(record), model::ShownText(record, area.ExtDesc));
  }
  std::map<std::string, std::string> uploads;  // its name -> its text
  for (int node = 1; node <= live.Nodes; ++node) {
    for (int u = 0; u < live.UploadsPerNode; ++u) {
      // The expected text comes from the chain laid alone at block 0; after the run the text is
      // compared, not the block numbers, so the blocks may lie anywhere.
      uploads[UploadRecord(node, u, 0).substr(0, 13)] =
          model::ShownText(UploadRecord(node, u, 0), UploadChain(node, u, 0));
    }
  }

  TestBbs bbs;
  WriteQuietArea(bbs, area);
  const std::string fb = bbs.Host("BBS/AREA1.FB"), fbe = bbs.Host("BBS/AREA1.FBE");

  StartedRun run = StartZelk(bbs, model::OptionWords(options));
  std::vector<pid_t> nodes;
  for (int node = 1; node <= live.Nodes; ++node) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) UploadingNode(bbs, seed, node, live);
    nodes.push_back(pid);
  }
  RunResult result = WaitForRun(run);
  std::vector<std::string> problems;
  for (pid_t pid : nodes) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems.push_back(head + "an uploading node failed");
  }
  if (result.ExitCode != 0)
    problems.push_back(head + "exit code " + std::to_string(result.ExitCode) + ": " + result.Output);

  // Read only after the nodes have been waited for, since they may go on appending when the run
  // has ended.
  const std::string afterFb = ReadBytes(fb), afterFbe = ReadBytes(fbe);
  size_t foreign = 0, wrongText = 0, duplicated = 0;
  std::map<std::string, int> uploadsSeen;
  for (size_t at = 0; at + model::RecordSize <= afterFb.size(); at += model::RecordSize) {
    std::string record = afterFb.substr(at, model::RecordSize);
    std::string text = model::ShownText(record, afterFbe);
    std::string name = record.substr(0, 13);
    if (uploads.count(name)) {
      if (text != uploads[name]) {
        ++wrongText;
        problems.push_back(head + "upload " + name.substr(1, 12) + " at record " +
                           std::to_string(at / model::RecordSize) + " shows " + Escaped(text) + " instead of " +
                           Escaped(uploads[name]));
      }
      // An upload with a wrong text still counts as seen, so it is not reported as lost too. One
      // met three times adds 2 to duplicated.
      if (++uploadsSeen[name] > 1) ++duplicated;
      continue;
    }
    auto range = listed.equal_range(Identity(record));
    if (range.first == range.second) {
      ++foreign;
      continue;
    }
    // Records that differ only in their start pointer share an identity. One with the right text
    // is preferred; when none has it, the first serves for the message.
    auto match = range.first;
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == text) {
        match = it;
        break;
      }
    }
    if (match->second != text) {
      ++wrongText;
      problems.push_back(head + "record " + std::to_string(at / model::RecordSize) + " (" + name.substr(1, 12) +
                         ") shows " + Escaped(text) + " instead of " + Escaped(match->second));
    }
    // Each listed record is used up by one match: listed once but found twice, the second finds no
    // partner and counts as foreign. What stays in the map after the loop is gone from the
    // listing.
    listed.erase(match);
  }
  if (foreign) problems.push_back(head + std::to_string(foreign) + " records are none of those listed or uploaded");
  if (wrongText) problems.push_back(head + std::to_string(wrongText) + " records show another text than their own");
  if (!listed.empty()) problems.push_back(head + std::to_string(listed.size()) + " listed records are gone");
  if (duplicated) problems.push_back(head + std::to_string(duplicated) + " uploads are listed twice");
  // uploadsSeen holds only names that are also in uploads, so the difference cannot fall below
  // zero.
  size_t lost = uploads.size() - uploadsSeen.size();
  if (lost) problems.push_back(head + std::to_string(lost) + " uploads are not listed");
  for (const char* temporary : {"BBS/AREA1.$B", "BBS/AREA1.$BE"}) {
    if (HostFileExists(bbs.Host(temporary))) problems.push_back(head + "left " + temporary + " behind");
  }
  return problems;
}

}  // namespace testlib
