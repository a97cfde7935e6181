// Runs of whole records on an open record file: read in large blocks, and
// appended in one piece at the true end of the file. The BBS appends to the
// same files while the program runs; an append that first asked for the
// length and then wrote there could land on a record the BBS wrote in
// between.
#pragma once

#include <cstdint>

#include "host/files/record_file.h"

// Reads up to count whole records from record first into records and
// sets read to how many were read: fewer at the end of the file, none from
// first at or past the end; a partial record at the end is not read.
// Returns 0 or the DOS error of a failed read.
int TryReadRecordRun(RecordFile& file, int64_t first, int64_t count, void* records, int64_t& read);

// Appends count records in one write at the end of the file as it is at
// the moment of the write, after any appending write of another program
// under way, and sets firstRecord to the record number of the first. When the file
// ended in a partial record that no write finishes (a torn write, no
// record to any reader), the records take its place instead.
// A failed or short write takes its own partial bytes away again when
// nothing was appended after them, then returns the DOS error; the records
// before stay as they were.
int TryAppendRecordRun(RecordFile& file, const void* records, int64_t count, int64_t& firstRecord);

// What tells whether a file may have changed: which file it is, its length
// and the times of its last change. Equal identities mean no write in
// between (the times are kept to the nanosecond).
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Length = 0;
  int64_t ModifiedNs = 0;
  int64_t ChangedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
int TryIdentityOf(RecordFile& file, FileIdentity& id);

// What tells this file apart from a later one that the system gave the same
// inode (a listing deleted and written anew): its birth time where the
// file system keeps one, and its inode generation where it has one, folded
// into one number; 0 where it has neither.
int TryBirthOf(RecordFile& file, uint64_t& born);

// Adds count zero-filled records at the end of the file as it is now, in
// one step of its length (reserved on disk where the file system can), and
// sets firstRecord to the first: room that later positioned writes fill.
// A record another program appends at the same moment may land inside the
// run; the caller tells by what it finds there. When the file ends in a
// partial record (another program may be writing it in pieces) nothing is
// added and the call fails with 33.
int TryAppendBlankRun(RecordFile& file, int64_t count, int64_t& firstRecord);
// Whole seconds since the file's contents last changed, by the system clock.
int TrySecondsSinceChange(RecordFile& file, int64_t& seconds);
