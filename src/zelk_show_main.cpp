/*
 * Passes the process arguments to ZelkShowMain, whose result becomes the exit status.
 */
#include "show/show_command.h"

int main(int argc, char** argv) { return ZelkShowMain(argc, argv); }
