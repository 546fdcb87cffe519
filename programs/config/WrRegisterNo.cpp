// WrRegisterNo: a new number in the system.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_WrRegisterNo() { ZapisNumeruKasy(); }
