// The program's version, shown in the banner and by --version.
#pragma once

#define ZELK_VERSION "1.00"
