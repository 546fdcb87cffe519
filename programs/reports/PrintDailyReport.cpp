// PrintDailyReport: the device prints its daily report.
#include "programs/program.h"
#include "programs/reports/wydruk.h"

void Praca_PrintDailyReport() { WydrukRaportu(WydrukRaportuDobowego); }
