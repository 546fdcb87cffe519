// RdAllFiscalRecords: every record of the fiscal memory.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdAllFiscalRecords() { OdczytWszystkichRekordowFiskalnych(); }
