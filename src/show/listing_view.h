// The viewer's two listings: the areas of the BBS, and the files of one
// area with every field, as text or as JSON. Both stream: one record is
// read, printed and forgotten before the next.
#pragma once

#include <cstdint>

#include "show/show_output.h"
#include "show/shown_bbs.h"

enum class ViewFormat { Text, Json };

// BBS texts in the text form show their colour codes as codes says.
void ShowAreaList(ToolBbs& bbs, ViewFormat format, ColourCodes codes);
// Area k (0-based).
void ShowArea(ToolBbs& bbs, int64_t k, ViewFormat format, ColourCodes codes);
