// RdLimitAmounts, WrLimitAmounts, RdDrawerLimit, WrDrawerLimit,
// DelDrawerLimit, WrItemLocks, WrLockBytes.
#include "programs/program.h"
#include "programs/settings/limity.h"

// Each of these seven program entries hands straight over to one function that does the whole job,
// adding no check or error handling of its own.
void Praca_RdLimitAmounts() { OdczytLimitow(); }
void Praca_WrLimitAmounts() { ZapisLimitow(); }
void Praca_RdDrawerLimit() { OdczytMaksimumSzuflady(); }
void Praca_WrDrawerLimit() { ZapisMaksimumSzuflady(); }
void Praca_DelDrawerLimit() { KasowanieMaksimumSzuflady(); }
void Praca_WrItemLocks() { ZapisBlokadTowarow(); }
void Praca_WrLockBytes() { ZapisBajtowBlokad(); }
