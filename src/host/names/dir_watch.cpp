#include "host/names/dir_watch.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

bool NoDirectoryNoticesForTests = false;

namespace {

// File systems whose changes may come from other machines or from a
// user-space server: a watch there sees only this machine's own changes.
constexpr std::array<uint32_t, 13> UnwatchedFileSystems = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE
    0x00C36400,  // Ceph
    0x01021997,  // 9P (virtual machine and container shares)
    0x73757245,  // Coda
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x564C,      // NCP
    0x7461636F,  // OCFS2
    0x01161970,  // GFS2
};

constexpr uint32_t WatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

int NoticeFd = -1;
bool NoticesUnavailable = false;  // the system refused to give notices at all

// The queued notices read so far and not yet handed out.
alignas(inotify_event) char Pending[16384];
size_t PendingStart = 0;
size_t PendingEnd = 0;

bool LocalFileSystem(int dirFd) {
  struct statfs fs;
  if (fstatfs(dirFd, &fs) != 0) return false;
  for (uint32_t type : UnwatchedFileSystems) {
    if (uint32_t(fs.f_type) == type) return false;
  }
  return true;
}

bool OpenNotices() {
  if (NoticeFd >= 0) return true;
  if (NoticesUnavailable) return false;
  NoticeFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  NoticesUnavailable = NoticeFd < 0;
  return NoticeFd >= 0;
}

bool FillPending() {
  PendingStart = PendingEnd = 0;
  if (NoticeFd < 0) return false;
  for (;;) {
    ssize_t n = read(NoticeFd, Pending, sizeof(Pending));
    if (n > 0) {
      PendingEnd = size_t(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;  // EAGAIN: nothing queued
  }
}

DirEventKind KindOf(uint32_t mask) {
  if (mask & IN_Q_OVERFLOW) return DirEventKind::Overflow;
  if (mask & (IN_CREATE | IN_MOVED_TO)) return DirEventKind::Added;
  if (mask & (IN_DELETE | IN_MOVED_FROM)) return DirEventKind::Removed;
  return DirEventKind::Gone;  // IN_DELETE_SELF, IN_MOVE_SELF, IN_UNMOUNT, IN_IGNORED
}

}  // namespace

int WatchDirectory(int dirFd, const std::string& path) {
  if (NoDirectoryNoticesForTests || !LocalFileSystem(dirFd) || !OpenNotices()) return -1;
  return inotify_add_watch(NoticeFd, path.empty() ? "." : path.c_str(), WatchedChanges);
}

void UnwatchDirectory(int watch) {
  if (NoticeFd >= 0 && watch >= 0) inotify_rm_watch(NoticeFd, watch);
}

bool NextDirectoryEvent(DirEvent& event) {
  if (PendingStart >= PendingEnd && !FillPending()) return false;
  inotify_event header;
  std::memcpy(&header, Pending + PendingStart, sizeof(header));
  const char* name = Pending + PendingStart + sizeof(header);
  PendingStart += sizeof(header) + header.len;
  event.Watch = header.wd;
  event.Kind = KindOf(header.mask);
  event.IsDirectory = (header.mask & IN_ISDIR) != 0;
  event.Name.assign(name, header.len == 0 ? 0 : strnlen(name, header.len));
  return true;
}
