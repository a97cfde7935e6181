#include "state/run_state.h"

RunState State;

CountedString AreaFileName(const char* extension) {
  return State.CurrentArea.ListingPath() + State.CurrentArea.ListingName() + extension;
}
