// RdItemLinesE: the receipt lines of the sales-position buffer,
// in mode 7 on every register.
#include "programs/program.h"
#include "services/opsppro.h"

void Praca_RdItemLinesE() { OdczytBuforaPozycjiWTrybie(7, 7); }
