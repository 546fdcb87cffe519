// RdItemLinesC: the receipt lines of the sales-position buffer,
// in mode 5 on a register with sequence A1h, else in mode 4.
#include "programs/program.h"
#include "services/opsppro.h"

void Praca_RdItemLinesC() { OdczytBuforaPozycjiWTrybie(5, 4); }
