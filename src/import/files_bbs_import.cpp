#include "import/files_bbs_import.h"

// The import of FILES.BBS lists is not built yet; the per-area pass already
// calls it at its place, before the sort decision.
void ImportAreaLists() {}
