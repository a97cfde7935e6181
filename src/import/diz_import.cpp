#include "import/diz_import.h"

// The re-import of FILE_ID.DIZ descriptions is not built yet; the per-area
// pass already calls it at its place, before the file checks.
void ReimportListedDiz() {}
