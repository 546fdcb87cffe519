// DelCurrencies: the whole currency table cleared.
#include "programs/config/waluty.h"
#include "programs/program.h"

void Praca_DelCurrencies() { KasowanieWalut(); }
