// RdTaxRates: the tax rates.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_RdTaxRates() { OdczytStawekPodatku(); }
