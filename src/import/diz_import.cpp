#include "import/diz_import.h"

// The import of FILE_ID.DIZ descriptions is not built yet; the per-area
// pass already calls the re-import at its place, before the file checks,
// and the FILES.BBS import calls the new-file import for each new entry.
void ReimportListedDiz() {}

// No description file is found until the archive extraction is built.
bool ImportNewFileDiz(const CountedString&) { return false; }
