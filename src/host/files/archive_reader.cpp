#include "host/files/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "host/process/system.h"
#include "util/name_match.h"

namespace {

constexpr size_t InputBlockBytes = 65536;
constexpr size_t DataChunkBytes = 16384;

const std::vector<std::string> ReadTypes = {"ZIP", "7Z", "LZH", "LHA", "RAR", "CAB", "TAR"};

// The library is opened on the first archive read, not with the program:
// a run that reads no archive does not load it and the many libraries it
// needs. Where it is missing, no archive reads.
#define ZELK_ARCHIVE_CALLS(X)         \
  X(archive_entry_filetype)           \
  X(archive_entry_hardlink)           \
  X(archive_entry_pathname)           \
  X(archive_entry_pathname_utf8)      \
  X(archive_entry_symlink)            \
  X(archive_read_data)                \
  X(archive_read_free)                \
  X(archive_read_new)                 \
  X(archive_read_next_header)         \
  X(archive_read_open1)               \
  X(archive_read_set_callback_data)   \
  X(archive_read_set_read_callback)   \
  X(archive_read_set_seek_callback)   \
  X(archive_read_set_skip_callback)   \
  X(archive_read_support_format_7zip) \
  X(archive_read_support_format_cab)  \
  X(archive_read_support_format_lha)  \
  X(archive_read_support_format_rar)  \
  X(archive_read_support_format_rar5) \
  X(archive_read_support_format_tar)  \
  X(archive_read_support_format_zip)  \
  X(archive_set_error)

struct ArchiveCalls {
#define ZELK_POINTER(name) decltype(&::name) name = nullptr;
  ZELK_ARCHIVE_CALLS(ZELK_POINTER)
#undef ZELK_POINTER
};

const ArchiveCalls* LoadArchiveCalls() {
  static ArchiveCalls calls;
  static bool loaded = [] {
    void* library = nullptr;
    for (const char* name : {"libarchive.so.13", "libarchive.so"}) {
      library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (library != nullptr) break;
    }
    if (library == nullptr) return false;
    bool all = true;
#define ZELK_LOAD(name)                                                    \
  calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  all = all && calls.name != nullptr;
    ZELK_ARCHIVE_CALLS(ZELK_LOAD)
#undef ZELK_LOAD
    return all;
  }();
  return loaded ? &calls : nullptr;
}

const ArchiveCalls& Calls() { return *LoadArchiveCalls(); }

// What the reading callbacks share: the archive's descriptor and the time
// the reading must end by. A read past that time fails, which ends the
// reading even inside one member that decompresses without end.
struct Source {
  int Fd = -1;
  uint64_t Deadline = 0;  // 0: none
  char Block[InputBlockBytes];
};

bool PastDeadline(const Source& source) { return source.Deadline != 0 && MonotonicMillis() >= source.Deadline; }

la_ssize_t ReadBlock(struct archive* reader, void* data, const void** buffer) {
  Source& source = *static_cast<Source*>(data);
  if (PastDeadline(source)) {
    Calls().archive_set_error(reader, ETIMEDOUT, "time limit");
    return -1;
  }
  for (;;) {
    ssize_t got = read(source.Fd, source.Block, sizeof source.Block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Calls().archive_set_error(reader, errno, "read");
    *buffer = source.Block;
    return got;
  }
}

la_int64_t SeekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  Source& source = *static_cast<Source*>(data);
  if (PastDeadline(source)) return ARCHIVE_FATAL;
  off_t at = lseek(source.Fd, off_t(offset), whence);
  return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

la_int64_t SkipBy(struct archive*, void* data, la_int64_t request) {
  Source& source = *static_cast<Source*>(data);
  off_t here = lseek(source.Fd, 0, SEEK_CUR);
  if (here < 0 || PastDeadline(source)) return 0;  // 0: the library reads over it instead
  return lseek(source.Fd, off_t(request), SEEK_CUR) < 0 ? 0 : request;
}

// Only formats that take everything from the archive itself: none reads
// another file of the host (as a manifest format would) or starts a
// program (as the filters that fall back on external decompressors do).
void SupportFormats(struct archive* reader) {
  Calls().archive_read_support_format_zip(reader);
  Calls().archive_read_support_format_7zip(reader);
  Calls().archive_read_support_format_lha(reader);
  Calls().archive_read_support_format_rar(reader);
  Calls().archive_read_support_format_rar5(reader);
  Calls().archive_read_support_format_cab(reader);
  Calls().archive_read_support_format_tar(reader);
}

// The member's name at the top of the archive ("./" in front dropped), or
// empty for one in a directory, or one whose name climbs out of it.
std::string TopName(struct archive_entry* entry) {
  const char* raw = Calls().archive_entry_pathname(entry);
  if (raw == nullptr) raw = Calls().archive_entry_pathname_utf8(entry);
  if (raw == nullptr) return {};
  std::string_view name(raw);
  while (name.starts_with("./")) name.remove_prefix(2);
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return {};
  return std::string(name);
}

bool PlainMember(struct archive_entry* entry) {
  return Calls().archive_entry_filetype(entry) == AE_IFREG && Calls().archive_entry_hardlink(entry) == nullptr &&
         Calls().archive_entry_symlink(entry) == nullptr;
}

// The member's first bytes, never more than byteLimit and one chunk in
// memory; false when its data does not read (encrypted, damaged, late).
bool ReadMemberBytes(struct archive* reader, size_t byteLimit, std::string& bytes, bool& cut) {
  bytes.clear();
  cut = false;
  char chunk[DataChunkBytes];
  for (;;) {
    la_ssize_t got = Calls().archive_read_data(reader, chunk, sizeof chunk);
    if (got < 0) return false;
    if (got == 0) return true;
    size_t room = byteLimit - bytes.size();
    bytes.append(chunk, std::min(room, size_t(got)));
    if (size_t(got) > room) {
      cut = true;
      return true;
    }
  }
}

// The best member found so far for each wanted name: the exact spelling
// wins, else the first in another letter case.
struct Candidate {
  bool Found = false;
  bool Exact = false;
  std::string Bytes;
  bool Cut = false;
};

}  // namespace

bool BuiltInReaderReads(std::string_view extension) {
  // Without the library on the host the configured command is all there is.
  if (LoadArchiveCalls() == nullptr) return false;
  return std::any_of(ReadTypes.begin(), ReadTypes.end(),
                     [&](const std::string& type) { return SameIgnoringCase(type, extension); });
}

const std::vector<std::string>& BuiltInReaderTypes() { return ReadTypes; }

ArchiveMemberText ReadArchiveMember(const std::string& hostPath, const std::vector<std::string>& wanted,
                                    size_t byteLimit, int64_t millisLimit) {
  ArchiveMemberText result;
  if (LoadArchiveCalls() == nullptr) return result;
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return result;
  }
  auto source = std::make_unique<Source>();
  source->Fd = fd;
  source->Deadline = millisLimit > 0 ? MonotonicMillis() + uint64_t(millisLimit) : 0;
  struct archive* reader = Calls().archive_read_new();
  std::vector<Candidate> best(wanted.size());
  if (reader != nullptr) {
    SupportFormats(reader);
    Calls().archive_read_set_read_callback(reader, ReadBlock);
    Calls().archive_read_set_seek_callback(reader, SeekTo);
    Calls().archive_read_set_skip_callback(reader, SkipBy);
    Calls().archive_read_set_callback_data(reader, source.get());
    if (Calls().archive_read_open1(reader) == ARCHIVE_OK) {
      struct archive_entry* entry = nullptr;
      for (;;) {
        int status = Calls().archive_read_next_header(reader, &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) break;
        std::string name = TopName(entry);
        if (name.empty() || !PlainMember(entry)) continue;
        auto at =
            std::find_if(wanted.begin(), wanted.end(), [&](const std::string& w) { return SameIgnoringCase(w, name); });
        if (at == wanted.end()) continue;
        Candidate& slot = best[size_t(at - wanted.begin())];
        bool exact = name == *at;
        if (slot.Found && (slot.Exact || !exact)) continue;
        Candidate read;
        if (!ReadMemberBytes(reader, byteLimit, read.Bytes, read.Cut)) continue;
        read.Found = true;
        read.Exact = exact;
        slot = std::move(read);
        // The most wanted name in its exact spelling: nothing can beat it.
        if (at == wanted.begin() && exact) break;
      }
    }
    Calls().archive_read_free(reader);
  }
  close(fd);
  for (size_t w = 0; w < best.size(); ++w) {
    if (!best[w].Found) continue;
    result.Member = int(w);
    result.Bytes = std::move(best[w].Bytes);
    result.Cut = best[w].Cut;
    break;
  }
  return result;
}
