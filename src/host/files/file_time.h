// A host file's modification time set from a local date and time: lists
// of other programs carry each file's date, which a copy of the files has
// lost, and the import takes a new file's date from its time stamp.
#pragma once

#include <string>

#include "host/process/system.h"

// Sets the modification time (and the access time) of the host file to the
// local date and time, in the TZ of the process; a link is not followed.
// Returns 0, or the DOS error of the failure.
int SetHostFileTime(const std::string& hostPath, const DosDateTime& local);
// The modification time of the host file as local date and time; false
// when it cannot be read.
bool HostFileTime(const std::string& hostPath, DosDateTime& local);
