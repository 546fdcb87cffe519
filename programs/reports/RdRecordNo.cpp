// RdRecordNo: the number of fiscal-memory records.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdRecordNo() { OdczytanieNumeruIZapisanieNaDysk(LicznikRekordow); }
