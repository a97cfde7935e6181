/*
 * Stubs the swap calls: an exit hook is still registered, but it releases nothing.
 */
#include "import/swap.h"

#include "host/dos_error.h"
#include "checked/program_exit.h"

bool EmsAllowed = true;

namespace {
void SwapExitHook() { ReleaseSwap(); }
}  // namespace

void InstallSwapExitHook() {
  // A refused hook is raised as out of memory.
  if (!AddExitHook(SwapExitHook)) RuntimeError(DosOutOfMemory, "");
}

bool PrepareSwap(const CountedString&) { return false; }

void ReleaseSwap() {}
