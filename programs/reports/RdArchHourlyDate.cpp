// RdArchHourlyDate: the date of the archived hourly report.
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdArchHourlyDate() { OdczytanieDatyRaportuGodzinowego(RaportGodzinowyArchiwalny); }
