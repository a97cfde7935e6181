/*
 * Runs ZelkFilesMain on the command line and makes its result the exit status.
 */
#include "bulk/files_command.h"

int main(int argc, char** argv) { return ZelkFilesMain(argc, argv); }
