// RdSellerNames: the names of a register's sellers, seller after seller
// until the register ends the list.
#include "frame/bledy.h"
#include "link/sekwencj.h"
#include "frame/xorpro.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

void Praca_RdSellerNames() {
  constexpr uint8_t KodNazwySprzedawcy = 0x76;
  constexpr uint8_t DlugoscOdpowiedzi = 20;
  constexpr uint8_t BladKoncaListy = 208;
  if (NumerBledu) return;
  // The number counts in one byte: after 255 there is none left to ask for.
  for (unsigned n = 1; n <= 255; ++n) {
    BajtyDoPoslania[1] = static_cast<uint8_t>(n);
    PoslanieSekwencjiSterujacej(KodNazwySprzedawcy, 1, 1, DlugoscOdpowiedzi);
    if (NumerBledu == BladKoncaListy) return WyczyszczenieBleduIRozszerzenia();
    if (NumerBledu) return;
    Napis linia;
    DolaczenieLiczby(linia, n, 2);
    DolaczenieBajtowPoTAB(linia, 1, DlugoscNazwySprzedawcy);
    if (!ZapisanoLinieWyjscia(linia)) return;
  }
}
