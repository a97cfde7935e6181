/*
 * Both translations are plain switches without state: host errno values become DOS numbers, and
 * DOS numbers become words. Each has a default, so an unlisted value still gets an answer. The
 * write variant settles one errno itself and leaves the rest to the general translation.
 */
#include "host/io/dos_error.h"

#include <cerrno>

const char* DosErrorMeaning(int code) {
  switch (code) {
    case DosOk:
      return "no error";
    case DosFileNotFound:
      return "file not found";
    case DosPathNotFound:
      return "path not found";
    case DosTooManyOpenFiles:
      return "too many open files";
    case DosAccessDenied:
      return "access denied";
    case DosInvalidHandle:
      return "invalid handle";
    case DosInvalidDrive:
      return "invalid drive";
    case DosNotSameDevice:
      return "not same device";
    case DosNoMoreFiles:
      return "no more files";
    case DosReadError:
      return "disk read error";
    case DosWriteError:
      return "disk write error";
    case DosOutOfMemory:
      return "out of memory";
    default:
      return "I/O error";
  }
}

// EIO gives 101 here but 100 through DosErrorFromErrno. onDirectory stays false, so ENOENT gives
// 2.
int DosWriteErrorFromErrno(int err) { return err == EIO ? DosWriteError : DosErrorFromErrno(err); }

int DosErrorFromErrno(int err, bool onDirectory) {
  switch (err) {
    case 0:
      return DosOk;
    case ENOENT:
      // A directory missing on the way gives 3, a missing last component 2.
      return onDirectory ? DosPathNotFound : DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosTooManyOpenFiles;
    case EBADF:
      return DosInvalidHandle;
    case EXDEV:
      return DosNotSameDevice;
    case EIO:
      return DosReadError;
    // These give 101 even without the write variant.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosWriteError;
    case ENOMEM:
      return DosOutOfMemory;
    // EACCES, EPERM, EROFS, EEXIST, ENOTEMPTY, EISDIR, EBUSY and whatever
    // else refuses the operation: DOS answers such refusals with 5.
    default:
      return DosAccessDenied;
  }
}
