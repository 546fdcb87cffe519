// RdRegisterNo: the register's number in the system.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_RdRegisterNo() { OdczytNumeruKasy(); }
