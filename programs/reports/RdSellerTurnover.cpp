// RdSellerTurnover: the turnover of each seller (93h).
#include "programs/program.h"
#include "programs/reports/sumy.h"

void Praca_RdSellerTurnover() { OdczytObrotuDlaSprzedawcow(1); }
