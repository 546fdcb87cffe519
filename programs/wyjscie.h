// What every family writes to its output file.
#pragma once

#include "frame/napis.h"

// Writes one data line to the output file; false when that fails, with
// error 17 set unless an error is set already.
bool ZapisanoLinieDanychWyjscia(const Napis& linia);
