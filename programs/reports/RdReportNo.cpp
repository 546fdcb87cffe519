// RdReportNo: the report counter.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdReportNo() { OdczytanieNumeruIZapisanieNaDysk(LicznikRaportow); }
