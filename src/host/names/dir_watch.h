// Change notices for the directories the cache holds, so that what another
// program creates, renames or deletes in them is seen without reading a
// directory again. Only a local file system reports every change this way;
// on a network or user-space file system no watch is set, and the cache
// relies on the directory's time stamps instead.
#pragma once

#include <cstdint>
#include <string>

enum class DirEventKind : uint8_t {
  Added,     // a name appeared (created, or renamed into the directory)
  Removed,   // a name went away (deleted, or renamed out of it)
  Gone,      // the watched directory itself was removed, renamed or unmounted
  Overflow,  // notices were lost: every watched directory must be read again
};

// One change: which watch, what happened, to which name.
struct DirEvent {
  int Watch = -1;
  DirEventKind Kind = DirEventKind::Added;
  bool IsDirectory = false;  // the name is a directory (not a link to one)
  std::string Name;
};

// Starts watching the directory open as dirFd, reached by path. Returns the
// watch, or -1 when its changes cannot be watched (no notices on that file
// system, or the system's limit on watches reached).
int WatchDirectory(int dirFd, const std::string& path);

// Stops a watch; notices of it still queued are passed over by the caller.
void UnwatchDirectory(int watch);

// The next queued change, without waiting; false when there is none.
bool NextDirectoryEvent(DirEvent& event);

// Set by tests to have no watch set, as on a file system without notices,
// so that the time-stamp checks are tried; the cache is forgotten after.
extern bool NoDirectoryNoticesForTests;
