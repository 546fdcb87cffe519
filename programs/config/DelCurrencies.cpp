// DelCurrencies: the whole currency table cleared.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_DelCurrencies() { KasowanieWalut(); }
