// RdTaxRateSales: the sales per tax rate.
#include "programs/program.h"
#include "programs/reports/sumy.h"

void Praca_RdTaxRateSales() { OdczytSprzedazyWgStawek(); }
