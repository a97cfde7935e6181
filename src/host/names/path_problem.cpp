#include "host/names/path_problem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/io/dos_attributes.h"
#include "host/io/dos_error.h"
#include "host/names/dos_path.h"
#include "util/text.h"

namespace {

std::string UnmappedDrive(const CountedString& dosPath) {
  char letter = static_cast<char>(UpperCaseChar(dosPath.At(1)));
  return std::string("drive ") + letter + ": has no ZELK_DRIVE_" + letter + " variable";
}

// Why the host path cannot serve as a file the program opens for writing.
std::string LookedAt(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (IsReadOnly(st)) return "read-only (no write permission bits)";
  if (::access(hostPath.c_str(), R_OK | W_OK) != 0) return std::strerror(errno);
  return "present";
}

// The host path as the DOS path spells it, for a path whose directory is
// missing (the lookup gives no host path then): drive mapped, separators
// turned, filler blanks left to the reader.
std::string Spelled(const CountedString& dosPath) {
  std::string text = dosPath.Str();
  std::string out;
  size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') {
    out = DriveDirectory(text[0]);
    if (!out.empty() && out.back() != '/') out += '/';
    start = 2;
    if (start < text.size() && (text[start] == '\\' || text[start] == '/')) ++start;
  }
  for (size_t i = start; i < text.size(); ++i) out += text[i] == '\\' ? '/' : text[i];
  return out;
}

// True when err is a reason the system gives for DOS error code; errno is
// left over from any earlier failed call, and 5 is also the answer to
// errors that no DOS call meets, so only the refusals themselves count.
bool ExplainsCode(int err, int code) {
  if (err == 0 || DosErrorFromErrno(err) != code) return false;
  if (code != DosAccessDenied) return true;
  for (int refusal : {EACCES, EPERM, EROFS, EEXIST, ENOTEMPTY, EISDIR, EBUSY, ETXTBSY}) {
    if (err == refusal) return true;
  }
  return false;
}

// A file without write bits is refused to everyone, root included (root's
// open succeeds and the program refuses it; an ordinary user's open fails
// with EACCES): the one condition is told in the same words for both.
bool IsReadOnlyFile(const CountedString& dosPath) {
  HostPathResult host = ResolveDosPath(dosPath);
  struct stat st;
  return host.Error == 0 && !host.Path.empty() && ::stat(host.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         IsReadOnly(st);
}

}  // namespace

std::string HostPathText(const CountedString& dosPath) {
  HostPathResult host = ResolveDosPath(dosPath);
  if (host.Error == DosInvalidDrive) return UnmappedDrive(dosPath);
  return host.Path.empty() ? Spelled(dosPath) : host.Path;
}

std::string PathProblem(const CountedString& dosPath, int err) {
  HostPathResult host = ResolveDosPath(dosPath);
  if (host.Error == DosInvalidDrive) return UnmappedDrive(dosPath);
  std::string path = host.Path.empty() ? Spelled(dosPath) : host.Path;
  return path + ": " + (err != 0 ? std::string(std::strerror(err)) : LookedAt(path));
}

std::string FailureText(const CountedString& dosPath, int code, int err) {
  if (code == DosAccessDenied && IsReadOnlyFile(dosPath)) return PathProblem(dosPath);
  if (ExplainsCode(err, code)) return PathProblem(dosPath, err);
  if (code == DosReadError) return HostPathText(dosPath) + ": the file ends inside a record";
  if (code == DosWriteError) return HostPathText(dosPath) + ": a write was cut short (disk full?)";
  return PathProblem(dosPath);
}

std::string MissingDirectoryText(const CountedString& dosDirectory) {
  CountedString directory = dosDirectory;
  if (directory.Empty() || (directory.At(directory.Size()) != '\\' && directory.At(directory.Size()) != '/')) {
    directory = directory + "\\";
  }
  HostPathResult host = ResolveDosPath(directory);
  if (host.Error == DosInvalidDrive) return UnmappedDrive(directory);
  if (host.Error == 0 && host.Exists) return "";
  std::string path = host.Path.empty() ? Spelled(directory) : host.Path;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
  return path + ": " + (S_ISDIR(st.st_mode) ? "cannot be looked into" : "not a directory");
}
