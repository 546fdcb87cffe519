// RdCurrencies: the currency table.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_RdCurrencies() { OdczytWalut(); }
