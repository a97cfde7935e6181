#pragma once

// Everything the options ask for in the current area, in one walk over its
// listing. Entered with both files open; returns with both closed.
void ProcessArea();
