// The dry run's overlay: the whole run as asked, with nothing on disk
// changed. While it is on, the first change to a host file (a record
// write, an append, a truncate) copies the file into a private copy, and
// every later open, read, write, length, time stamp, truncate and flush of
// that file goes to the copy; files created go to copies of their own;
// deletes and renames are noted, and the lookups of names and the
// directory searches see the files as the run has left them. The passes
// therefore run unchanged and count what a real run would change.
//
// The copies have no name on disk (O_TMPFILE in $TMPDIR, else /tmp, or a
// file unlinked as soon as it is made): nothing is left behind however the
// run ends, a kill included. Directories are not overlaid: the only one
// the program makes is the extraction directory, which is the run's own,
// and the archivers still extract into it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

extern bool OverlayOn;

// Switches the overlay on for the rest of the process. Returns 0, or the
// errno of a copy that cannot be made in the temporary directory.
int StartOverlay();

// The path to open for a host file: its copy (as /proc/self/fd/N) when it
// has one, else the path itself.
const std::string& OverlaidOpenPath(const std::string& hostPath);

// A descriptor opened for reading and writing on a host file, and its close:
// the overlay moves every such descriptor to the copy when the file is
// first changed.
void OverlayNoteOpen(int fd, const std::string& hostPath);
void OverlayNoteClose(int fd);

// Before a change through an open descriptor of the file: makes its copy
// when it has none yet. Returns 0 or the DOS error. (The file-system
// calls, host/files/disk_change.h, ask for it while the overlay is on.)
int OverlayCopyUp(const std::string& hostPath);

// Before a write that reaches `end` (a byte offset) in the file's copy:
// 0 while the disk the real file lies on has room for all the run has
// added there so far with it, else the full disk's error (101), as the
// real write would meet it.
int OverlayRoomFor(const std::string& hostPath, int64_t end);

// A file created new (an existing one emptied): an empty copy for it,
// opened for reading and writing into fd. Returns 0 or the DOS error.
int OverlayCreate(const std::string& hostPath, int& fd);
// A file deleted, or renamed (never over an existing name). 0 or the DOS error.
int OverlayDelete(const std::string& hostPath);
int OverlayRename(const std::string& from, const std::string& to);

// The status of a host file as the run has left it: its copy's, ENOENT
// for one deleted, else the disk's. Returns 0 or the errno.
int OverlaidStat(const std::string& hostPath, struct stat& st);

// For the lookup of a component in a directory as the run has left it:
// true when the run has deleted (or renamed away) the file at hostPath;
// and the name of a file the run created in the directory that the
// component picks, the exact name first, else the first in byte order in
// another letter case (empty when none).
bool OverlayGone(const std::string& hostPath);
std::string OverlayCreatedName(const std::string& directory, std::string_view component);
// The ordinary files of a directory as the run has left them: the deleted
// ones taken out, the created ones whose upper-cased name is one of
// upperNames (every one when upperNames is null) added.
void OverlayNames(const std::string& directory, const std::vector<std::string>* upperNames,
                  std::vector<std::string>& names);
