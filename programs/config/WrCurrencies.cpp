// WrCurrencies: the currencies of the input lines.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_WrCurrencies() { ZapisWalut(); }
