// RdDailyReports: a range of daily reports from the fiscal memory.
#include "programs/program.h"
#include "programs/reports/dobowe.h"

void Praca_RdDailyReports() { OdczytRaportowDobowych(); }
