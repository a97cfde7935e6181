#pragma once

#include <cstdint>

#include "host/system.h"
#include "state/area_context.h"
#include "util/calendar.h"

// Brings area.CurrentFile's offline flag, size, date and points in line with the
// file on disk, as the check options ask; counts each field it changes.
void CheckFile(AreaContext& area);

// What the checks store, for the viewer's prediction of them: the date a
// file's time stamp gives, and the points of a file of length bytes at
// kbPerPoint kilobytes a point (false when kbPerPoint is 0: the points are
// left as they are).
EpochSeconds StampSeconds(const DosDateTime& stamp);
bool PointsForLength(int32_t length, uint16_t kbPerPoint, uint16_t& points);
