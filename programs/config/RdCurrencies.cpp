// RdCurrencies: the currency table.
#include "programs/config/waluty.h"
#include "programs/program.h"

void Praca_RdCurrencies() { OdczytWalut(); }
