// Where the run's temporaries go, for the private directory of the run and
// the dry run's copies alike.
#pragma once

#include <string>

// $TMPDIR when set and not empty, else /tmp.
std::string TemporaryBaseDirectory();
