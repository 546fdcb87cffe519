// RdAllGoodsTotals: the sales totals of every goods of the occupied PLU range.
#include "programs/program.h"
#include "programs/reports/sumy.h"

void Praca_RdAllGoodsTotals() { OdczytSumTowarowZZakresu(); }
