#include "host/files/input_file.h"

#include <unistd.h>

#include <cerrno>

#include "host/files/record_file.h"
#include "host/io/dos_error.h"
#include "host/io/fd_io.h"

int OpenInputFile(InputFile& file, const CountedString& dosName) {
  if (file.Fd >= 0) close(file.Fd);  // read only: nothing of it can be lost
  file.Fd = -1;
  // The record file's open for reading does the lookup and refuses a
  // directory; the input file keeps its descriptor.
  RecordFile opened;
  if (int err = OpenRecordFileForReading(opened, dosName, 1)) return err;
  file.Fd = opened.Fd;
  file.DosName = dosName;
  return DosOk;
}

int TryReadInputBytes(InputFile& file, char* buffer, size_t count, size_t& got) {
  int err = ReadSome(file.Fd, buffer, count, got);
  return err != 0 ? DosErrorFromErrno(err) : DosOk;
}

int TryCloseInputFile(InputFile& file) {
  if (file.Fd < 0) return DosOk;
  int fd = file.Fd;
  file.Fd = -1;
  return close(fd) != 0 && errno != EINTR ? DosErrorFromErrno(errno) : DosOk;
}
