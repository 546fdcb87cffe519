// DelKeyMap: clears the assignments of the character keys of the input.
#include "programs/config/mapa.h"
#include "programs/program.h"

void Praca_DelKeyMap() { ZapisPrzypisanZLinii(true); }
