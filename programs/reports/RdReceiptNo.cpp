// RdReceiptNo: the receipt counter.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdReceiptNo() { OdczytanieNumeruIZapisanieNaDysk(LicznikParagonow); }
