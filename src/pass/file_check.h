#pragma once

// Brings CurrentFile's offline flag, size, date and points in line with the
// file on disk, as the check options ask.
void CheckFile();
