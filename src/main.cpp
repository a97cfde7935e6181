/*
 * Passes the arguments to ZelkMain, whose result becomes the exit status.
 */
#include "run/startup.h"

int main(int argc, char** argv) { return ZelkMain(argc, argv); }
