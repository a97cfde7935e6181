// The extended-description walk: reformatting the lines of every chain and
// packing the chains into a fresh file in listing order.
#pragma once

void BeginPacking();
// Walks CurrentFile's chain; may change its ExtDescStart.
void ProcessExtDesc();
void FinishPacking();
