// WrKeyMap: ties the character keys of the input lines to their PLUs.
#include "programs/config/mapa.h"
#include "programs/program.h"

void Praca_WrKeyMap() { ZapisPrzypisanZLinii(false); }
