// RdHourlyDate: the date of the current hourly report.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdHourlyDate() { OdczytanieDatyRaportuGodzinowego(RaportGodzinowyBiezacy); }
