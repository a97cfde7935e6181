// RunState: what the area loop learns over the whole run, for the closing
// report. What belongs to one area is in its AreaFiles and AreaContext.
#pragma once

struct RunState {
  bool NoSpaceToSort = false;  // some area of the run went without its sort or pack
};

extern RunState State;
