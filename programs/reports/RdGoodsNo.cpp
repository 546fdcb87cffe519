// RdGoodsNo: the highest programmed PLU.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdGoodsNo() { OdczytanieNumeruIZapisanieNaDysk(LicznikTowarow); }
