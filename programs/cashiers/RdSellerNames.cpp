// RdSellerNames: the names of a register's sellers, seller after seller
// until the register ends the list.
#include "frame/bledy.h"
#include "link/sekwencj.h"
#include "frame/xorpro.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t KodNazwySprzedawcy = 0x76;
constexpr uint8_t DlugoscOdpowiedzi = 20;
constexpr uint8_t BladKoncaListy = 208;
// The register ends its list with 208; the number counts in one byte:
// after 255 there is none left to ask for.
constexpr Odmowa KoniecListySprzedawcow[] = {{BladKoncaListy, Skutek::Koniec}};

}  // namespace

void Praca_RdSellerNames() {
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecListySprzedawcow}, [](uint32_t n) {
    BajtyDoPoslania[1] = static_cast<uint8_t>(n);
    PoslanieSekwencjiSterujacej(KodNazwySprzedawcy, 1, 1, DlugoscOdpowiedzi);
    if (NumerBledu) return true;
    Napis linia;
    DolaczenieLiczby(linia, n, 2);
    DolaczenieBajtowPoTAB(linia, 1, DlugoscNazwySprzedawcy);
    return ZapisanoLinieWyjscia(linia);
  });
}
