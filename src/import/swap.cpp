#include "import/swap.h"

#include "util/program_exit.h"

bool EmsAllowed = true;

namespace {
void SwapExitHook() { ReleaseSwap(); }
}  // namespace

void InstallSwapExitHook() { AddExitHook(SwapExitHook); }

bool PrepareSwap(const CountedString&) { return false; }

void ReleaseSwap() {}
