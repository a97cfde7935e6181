// DOS error numbers as the host layer reports them, and their meanings for
// the run-time error line.
#pragma once

constexpr int DosOk = 0;
constexpr int DosFileNotFound = 2;
constexpr int DosPathNotFound = 3;
constexpr int DosTooManyOpenFiles = 4;
constexpr int DosAccessDenied = 5;
constexpr int DosInvalidHandle = 6;
constexpr int DosInvalidDrive = 15;
constexpr int DosNotSameDevice = 17;
constexpr int DosNoMoreFiles = 18;
// A region of the file is locked, or being written, by another program.
constexpr int DosLockViolation = 33;
constexpr int DosReadError = 100;
constexpr int DosWriteError = 101;
constexpr int DosOutOfMemory = 203;

// "file not found", "access denied", ... for the run-time error line.
const char* DosErrorMeaning(int code);

// The DOS number for a host errno. onDirectory tells that the failing
// component was a directory of the path, not its last component.
int DosErrorFromErrno(int err, bool onDirectory = false);

// The same for a failed write, where an I/O error is a write error (101).
int DosWriteErrorFromErrno(int err);
