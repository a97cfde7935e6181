// Loading the BBS's configuration at start-up.
#pragma once

// Reads CONFIG.KS, opens FAREAS.DAT, reads ARCHIVE.DAT, settles the range;
// a BBS that is not there or is locked by another run is a fatal error.
void LoadConfiguration();
