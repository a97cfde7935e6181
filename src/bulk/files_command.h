// zelk-files: the command line and the four jobs it runs.
#pragma once

int ZelkFilesMain(int argc, char** argv);
