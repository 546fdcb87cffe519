// RdRegisterNo: the register's number in the system, the two characters the
// identification read.
#include "frame/napis.h"
#include "link/start.h"
#include "programs/petle.h"
#include "programs/program.h"

void Praca_RdRegisterNo() {
  JedenRekordDoLinii({}, [](Napis& linia) {
    if (!UstalonoNumerUrzadzeniaWSystemie()) return false;
    linia = NumerUrzadzeniaWSystemie();
    return true;
  });
}
