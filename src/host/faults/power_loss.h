// The power-loss mode of the fault switch (ZELK_FAULT=powerloss:N). While it
// is on, every change is kept in an undo log until a flush makes it durable;
// at the crash the log is played back, newest first, so that the files are
// as a machine that lost its power there would show them, the way storage
// engines test their journals. What a flush covers:
//
//   1. File data (writes, appends, truncates, the emptying of an existing
//      file by a create) is durable once the file itself is flushed (fsync
//      of any descriptor of that inode) after the change.
//   2. A directory entry (a file created, deleted or renamed, a directory
//      made or removed) is durable once its directory is flushed after the
//      change; a rename waits for both directories when they differ.
//      Flushing a file makes none of its names durable.
//   3. Everything else is lost (datalost:N loses only the data, datakept:N:END
//      the data of the other files): data goes back to its bytes and length
//      before the change, created names go away (a directory with what is
//      in it), deleted and renamed names come back.
//
// Undoing needs the old bytes and the old names: a write keeps the bytes it
// overwrites, a truncate the tail it cuts, and a delete is made by first
// linking the file to a hidden name (".zelk-lost.*", which no DOS name
// reaches and no directory search shows) in the same directory, removed once
// the directory is flushed or the run ends by its own exit path.
#pragma once

#include <cstddef>
#include <string>

#include "host/faults/fault_change.h"

// With namesKept, directory entries count as durable at once (datalost:N):
// only file data is kept for the crash to undo; with dataKept, neither is
// the data of files whose host name ends in it (datakept:N:END).
// With newestKept, the newest unflushed write of each file, and the newest
// unflushed change of each directory's entries, survive and the older ones
// are lost (lastkept:N): a disk that reorders its writes.
void PowerLossKeeps(bool namesKept, const std::string& dataKept, bool newestKept = false);

// Keeps what undoes the change, or lets go of what a flush made durable.
// Called before the change is made.
void PowerLossNote(const FaultChange& change);

// Undoes, newest first, every change no flush has covered, then kills the
// process with SIGKILL.
[[noreturn]] void PowerLossCrash();

// On the process's own way out: removes the hidden names kept for deletes.
void PowerLossForget();

// The changes the log holds now (for tests of the mode itself).
size_t PowerLossPending();
