#include "import/swap.h"

#include "util/program_exit.h"

namespace {
void SwapExitHook() { ReleaseSwap(); }
}  // namespace

void InstallSwapExitHook() { AddExitHook(SwapExitHook); }

// A child on the host never competes for this program's memory.
bool PrepareSwap(const CountedString&) { return false; }

void ReleaseSwap() {}
