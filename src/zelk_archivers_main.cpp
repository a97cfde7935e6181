/*
 * Runs ZelkArchiversMain on the command line; when it returns, the exit status is 0.
 */
#include "archivers/archivers_command.h"

int main(int argc, char** argv) { ZelkArchiversMain(argc, argv); }
