// PrintReport: the device prints the report that its report request selects.
#include "programs/program.h"
#include "programs/reports/wydruk.h"

void Praca_PrintReport() { WydrukRaportu(WydrukRaportuOkresowego); }
