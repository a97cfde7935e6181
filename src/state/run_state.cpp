/*
 * Defines the one run-wide state object, its flag false at first.
 */
#include "state/run_state.h"

RunState State;
