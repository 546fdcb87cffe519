// RdItemLines: the receipt lines of the sales-position buffer,
// in mode 1 on a register with sequence A1h, else in mode 0.
#include "programs/program.h"
#include "services/opsppro.h"

void Praca_RdItemLines() { OdczytBuforaPozycjiWTrybie(1, 0); }
