#include "bbsdata/bbs_directory.h"

#include "host/system.h"
#include "checked/paths.h"

CountedString DefaultBbsDirectory() {
  for (const char* name : {"KESTRAND", "KS", "BBS"}) {
    CountedString value = GetEnvironment(name);
    if (!value.Empty()) return value;
  }
  return ProgramDirectory();
}

CountedString BbsDirectoryOption(const CountedString& path) {
  CountedString directory = AddBackslash(path);
  return FileExists(directory + "CONFIG.KS") ? directory : CountedString();
}
