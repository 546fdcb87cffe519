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

void Praca_RdCashierDefs() {
  if (NumerBledu) return;
  const bool stx = TypProtokoluTransmisji == ProtokolTervoSTX;
  // The number counts in one byte: after 255 there is none left to ask for.
  for (unsigned n = 1; n <= 255; ++n) {
    Napis linia;
    const bool odczytano = stx ? OdczytanoDefinicjeSTX(static_cast<uint8_t>(n), linia)
                               : OdczytanoDefinicjeESC(static_cast<uint8_t>(n), linia);
    if (!odczytano) {
      if (NumerBledu == BladNumeruPozaZakresem) return WyczyszczenieBleduIRozszerzenia();
      if (NumerBledu != BladBrakuDanychKasjera) return;
      WyczyszczenieBleduIRozszerzenia();
      continue;
    }
    if (!ZapisanoLinieWyjscia(linia)) return;
  }
}
