// RdItemLinesB: the receipt lines of the sales-position buffer,
// in mode 3 on a register with sequence A1h, else in mode 2.
#include "programs/program.h"
#include "services/opsppro.h"

void Praca_RdItemLinesB() { OdczytBuforaPozycjiWTrybie(3, 2); }
