// What a maintenance run would find, looked for without changing anything:
// extended-description starts outside the file, chains that loop or run
// past its end, blocks that no record references, listed files that are
// not on disk (or are on disk but flagged offline), partial records at the
// end of a file, and areas whose files do not open.
#pragma once

#include <cstdint>

#include "show/listing_view.h"
#include "show/shown_bbs.h"

// Checks area k, or every area when k is -1; prints each finding and a
// summary. Returns the number of findings. A run passes CD-ROM areas over
// unless /R, so what its file checks would change there is looked for
// only when withCdRom says the run has /R.
int64_t CheckAreas(ToolBbs& bbs, int64_t k, ViewFormat format, bool withCdRom);
