// What every family writes to its output file: one data line.
#pragma once

#include "frame/napis.h"

// Writes the line (its "$" mark added, its numbers reformatted for TervoSTX
// where the run asks for it) to the output file; false, with error 17 when
// no error is set yet, when it cannot be written.
bool ZapisanoLinieWyjscia(const char* linia);
inline bool ZapisanoLinieWyjscia(const Napis& linia) { return ZapisanoLinieWyjscia(linia.c_str()); }
