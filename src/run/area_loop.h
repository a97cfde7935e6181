#pragma once

// Draws the status screen and visits every area of FAREAS.DAT in order.
void RunAreaLoop();
