// RdGoodsTotals: the sales totals of the goods the input file lists.
#include "programs/program.h"
#include "programs/reports/sumy.h"

void Praca_RdGoodsTotals() { OdczytSumTowarowZPlikuWejsciowego(); }
