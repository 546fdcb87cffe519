// RdUsedItemCount: the goods slots still free.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdUsedItemCount() { OdczytanieNumeruIZapisanieNaDysk(LicznikWolnychTowarow); }
