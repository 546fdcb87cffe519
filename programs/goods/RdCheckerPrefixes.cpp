// RdCheckerPrefixes: the prefix table of a price checker (0Bh) as one line
// of six prefixes.
#include "programs/goods/przedrostki.h"
#include "programs/program.h"

void Praca_RdCheckerPrefixes() { OdczytPrzedrostkowESC(0x0B, 0, 13); }
