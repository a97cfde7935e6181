// The program's entry: start-up in its fixed order, the run, the end.
#pragma once

int ZelkMain(int argc, char** argv);
