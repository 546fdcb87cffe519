// WrCurrencies: the currencies of the input lines.
#include "programs/config/waluty.h"
#include "programs/program.h"

void Praca_WrCurrencies() { ZapisWalut(); }
