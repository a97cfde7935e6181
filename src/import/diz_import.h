#pragma once

// Takes CurrentFile's description from the FILE_ID.DIZ or DESC.SDI in its archive.
void ReimportListedDiz();
