// WrSellerNames: the seller names of the input file written to the register.
#include <cstring>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"

namespace {

void ZapisNazwySprzedawcy(const Napis& linia) {
  constexpr uint8_t KodZapisuNazwy = 0x75;
  UstawienieBledu(11);
  uint8_t n = 0;
  Napis nazwa;
  if (!PoleBajtu(linia, 1, &n) || !PoleTekstu(linia, 2, DlugoscNazwySprzedawcy, nazwa)) return;
  WyczyszczenieBleduIRozszerzenia();
  BajtyDoPoslania[1] = n;
  std::memcpy(&BajtyDoPoslania[2], nazwa.c_str(), DlugoscNazwySprzedawcy);
  PoslanieSekwencjiSterujacej(KodZapisuNazwy, 1, 1 + DlugoscNazwySprzedawcy, 1);
}

}  // namespace

void Praca_WrSellerNames() { PetlaPoLiniachWejscia(ZapisNazwySprzedawcy); }
