// Loading the BBS's configuration at start-up.
#pragma once

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"
#include "host/files/record_file.h"
#include "state/run_options.h"

// Reads CONFIG.KS into config, opens FAREAS.DAT as areas, reads ARCHIVE.DAT
// into table, settles the range of options; a BBS that is not there or is
// locked by another run is a fatal error.
void LoadConfiguration(RunOptions& options, ConfigRecord& config, ArchiverTableRecord& table, RecordFile& areas);
