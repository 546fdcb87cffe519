// WrCheckerPrefixes: the first data line's six prefixes into the prefix
// table of a price checker (0Ah).
#include "programs/goods/przedrostki.h"
#include "programs/program.h"

void Praca_WrCheckerPrefixes() { ZapisPrzedrostkowESC(0x0A, 0, 1); }
