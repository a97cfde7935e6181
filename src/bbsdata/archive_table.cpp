#include "bbsdata/archive_table.h"

ArchiverTableRecord ArchiverTable;
