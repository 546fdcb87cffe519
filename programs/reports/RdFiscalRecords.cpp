// RdFiscalRecords: the fiscal-memory records the input file lists.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdFiscalRecords() { OdczytRekordowFiskalnychZPlikuWejsciowego(); }
