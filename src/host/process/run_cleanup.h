// What must not outlive the run: the process group of the child program
// being waited for, and the directory private to the run, where child
// programs (the archivers) leave what they extract.
//
// The private directory is made with mkdtemp under $TMPDIR, else /tmp,
// mode 0700, at the first call of MakePrivateDirectory, so that no other
// run, of this program file or another, reads or empties it, and an
// installed program needs no writable directory of its own. It is removed
// with all it holds when the run ends: by the exit chain (the caller adds
// the hook), and when SIGTERM or SIGHUP ends the run, by their handler,
// which also ends the child's group; a program whose own handler takes
// them (zelk's console, which ends the run through its exit chain) keeps
// that handler. Only SIGKILL (or a power loss) leaves it behind; the run
// holds a lock on it for its whole life, and a later run removes every
// such directory of this user whose lock is free.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "host/io/temporary_base.h"

// Makes the private directory at the first call and the subdirectory
// `name` in it (mode 0700) when it is not there; the subdirectory's host
// path ending in '/'. Returns 0 or the DOS error of the make that failed.
int MakePrivateDirectory(const char* name, std::string& hostPath);

// Removes, once per run, the private directories under the same base that
// runs of this user left when they were killed: those whose lock no live
// run holds. Nothing else there is touched. Called by the first
// MakePrivateDirectory, and by what reads archives without one.
void RemoveStaleRunDirectories();

// Removes the private directory and everything in it, never following a
// link (a link is removed as a link); nothing when none was made. Only
// system calls: the signal handler calls it too.
void RemovePrivateDirectory();

// Removes everything in an open directory of the run's own, as the removal
// of the private directory does: links as links, subdirectories (made
// writable first) with all they hold, whatever their modes. 0, or the
// errno of the first removal that failed.
int RemoveDirectoryContents(int dirFd);

// Every name in an open directory but "." and "..", in byte order; none
// when it does not read.
std::vector<std::string> NamesInDirectory(int dirFd);

// The group of the child being waited for (0 when none), for the handler
// of SIGTERM and SIGHUP. The handler is there while a child runs or the
// private directory exists; a signal the run was started to ignore stays
// ignored.
void SetRunningGroup(pid_t group);

// Blocks SIGTERM and SIGHUP, so that they wait while something they must
// know of is set up; the mask before, for sigprocmask(SIG_SETMASK, ...).
sigset_t HoldEndSignals();
