// RdClock: the register's date and time.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_RdClock() { OdczytZegara(); }
