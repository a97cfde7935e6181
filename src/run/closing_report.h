#pragma once

// Clears the screen, writes the five banner rows and, when a listing was
// left unsorted for lack of space, the error line.
void ShowClosingReport();
