// RdSellerTurnoverAlt: the turnover of each seller (74h).
#include "programs/program.h"
#include "programs/reports/sumy.h"

void Praca_RdSellerTurnoverAlt() { OdczytObrotuDlaSprzedawcow(0); }
