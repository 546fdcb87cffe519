// RdCashierDefs: the cashier definitions of a register (number, name,
// password, a number and the open-shift flag), cashier after cashier until
// the register ends the list.
#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t BladNumeruPozaZakresem = 203;
constexpr uint8_t BladBrakuDanychKasjera = 204;

// The definition of cashier n in a line; false with the error set (203 and
// 204 among them).
bool OdczytanoDefinicjeESC(uint8_t n, Napis& linia) {
  if (!OdczytanoDefinicjeKasjera(n)) return false;
  DolaczenieLiczby(linia, n, 2);
  DolaczenieBajtowPoTAB(linia, 1, DlugoscNazwyKasjera);
  DolaczenieBajtowPoTAB(linia, DlugoscNazwyKasjera + 1, DlugoscNazwyKasjera + DlugoscHaslaKasjera);
  DolaczenieLiczbyPoTAB(linia, BajtyOdebrane[BajtNumeruDefinicji]);
  DolaczenieLiczbyPoTAB(linia, (BajtyOdebrane[BajtFlagDefinicji] & BitOtwartejZmianyDefinicji) ? 1 : 0);
  return true;
}

bool OdczytanoDefinicjeSTX(uint8_t n, Napis& linia) {
  TFraMeString a;
  NumerDoPola(n, 'A', &a);
  if (!ZadanieTervoSTX("CDR", {&a})) return false;
  UstawienieBledu(23);
  TFraMeString pb, pc;
  uint32_t pa = 0, pd = 0, pe = 0;
  if (!LiczbaZOdpowiedzi('A', &pa) || pa != n || !PoleOdpowiedzi('B', &pb) || !PoleOdpowiedzi('C', &pc) ||
      !LiczbaZOdpowiedzi('D', &pd) || !LiczbaZOdpowiedzi('E', &pe) || pe > 1) {
    UstawienieBleduJesliBrak(23);
    return false;
  }
  WyczyszczenieBleduIRozszerzenia();
  DolaczenieLiczby(linia, n);
  DolaczenieTekstuPoTAB(linia, pb.Widok());
  DolaczenieTekstuPoTAB(linia, pc.Widok());
  DolaczenieLiczbyPoTAB(linia, pd);
  DolaczenieLiczbyPoTAB(linia, pe);
  return true;
}

}  // namespace

// The number counts in one byte: after 255 there is none left to ask for.
// A number beyond the register's range ends the list, a number without a
// cashier is passed over.
constexpr Odmowa RegulyDefinicji[] = {
    {BladNumeruPozaZakresem, Skutek::Koniec},
    {BladBrakuDanychKasjera, Skutek::Pominiecie},
};

void Praca_RdCashierDefs() {
  const bool stx = TypProtokoluTransmisji == ProtokolTervoSTX;
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = RegulyDefinicji}, [stx](uint32_t n) {
    Napis linia;
    const bool odczytano = stx ? OdczytanoDefinicjeSTX(static_cast<uint8_t>(n), linia)
                               : OdczytanoDefinicjeESC(static_cast<uint8_t>(n), linia);
    // Without an error, a definition not read ends the list.
    return odczytano && ZapisanoLinieWyjscia(linia);
  });
}
