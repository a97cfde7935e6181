#include "host/files/matching_files.h"

#include <vector>

#include "host/files/file_ops.h"
#include "host/files/record_file.h"
#include "host/names/dir_search.h"
#include "util/dos_path_parts.h"

bool FileExists(const CountedString& name) {
  if (name.Empty()) return false;
  std::vector<CountedString> names;
  return FindFiles(name, names) == 0 && !names.empty();
}

// A file that does not open for reading and writing (read-only, locked) is
// left where it is. A directory too long for the directory part deletes
// nothing: its cut form may name an ancestor directory, whose files of the
// same names were never matched.
int DeleteMatching(const CountedString& pattern) {
  if (DirectoryPartCut(pattern)) return 0;
  std::vector<CountedString> names;
  if (FindFiles(pattern, names) != 0) return 0;
  CountedString directory = DirectoryPart(pattern);
  for (const CountedString& name : names) {
    // A host name too long to join would be cut into the name of another file.
    if (directory.Length + name.Length > CountedString::Capacity) continue;
    CountedString fullName = directory + name;
    RecordFile file;
    if (OpenRecordFile(file, fullName, 1) != 0) continue;
    if (int error = TryCloseRecordFile(file)) return error;
    if (int error = DeleteDosFile(fullName)) return error;
  }
  return 0;
}
