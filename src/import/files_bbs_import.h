#pragma once

// Imports the FILES.BB? lists of the current area into its listing.
void ImportAreaLists();
