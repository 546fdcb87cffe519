// RdHourlyReport: the 24 hour lines of the current hourly report, after its
// date on a Hungarian register.
#include "link/rodzaje.h"
#include "programs/program.h"
#include "programs/reports/liczniki.h"

void Praca_RdHourlyReport() {
  if (KasaWegierska()) OdczytanieDatyRaportuGodzinowego(RaportGodzinowyBiezacy);
  OdczytanieDanychRaportuGodzinowego(RaportGodzinowyBiezacy);
}
