/*
 * Resolves the DOS name, then judges the host file by its status and access rights, stopping at
 * the first DOS error.
 */
#include "host/files/write_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/io/dos_attributes.h"
#include "host/io/dos_error.h"
#include "host/names/dos_path.h"

int OpensForWriting(const CountedString& dosName) {
  HostPathResult host = ResolveDosPath(dosName);
  if (host.Error != 0) return host.Error;
  if (!host.Exists) return DosFileNotFound;
  struct stat st;
  if (::stat(host.Path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  if (int refused = RefusalOf(st)) return refused;
  // access() checks with the real user ID, not the effective one.
  if (::access(host.Path.c_str(), R_OK | W_OK) != 0) return DosErrorFromErrno(errno);
  return DosOk;
}
