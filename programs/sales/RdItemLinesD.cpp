// RdItemLinesD: the receipt lines of the sales-position buffer,
// in mode 6 on every register.
#include "programs/program.h"
#include "services/opsppro.h"

void Praca_RdItemLinesD() { OdczytBuforaPozycjiWTrybie(6, 6); }
