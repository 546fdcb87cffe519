// The sales data line of one record.
#include "programs/liniasprzedazy.h"

#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napzbpro.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/tervostx.h"
#include "programs/petle.h"

namespace {

// Turns one sales record into a text line, with one builder for raw record bytes and another for a
// field of lettered sub-fields. The second takes its sub-fields into the three shared strings
// below, checks them there and joins the same strings, so each call that reads them overwrites
// what the last one left.
constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;

TFraMeString PodpoleA, PodpoleB, PodpoleC;

bool BezZnaku(const TFraMeString& s) {
  const std::string_view t = s.Widok();
  return t.find('-') == std::string_view::npos && t.find('+') == std::string_view::npos;
}
}  // namespace

// The record must reach byte 10, or byte 12 with the fourth number. Bytes 42 and 0 at the start
// give PLU 42, written as "0042" at the default width.
Napis LiniaRekorduTervoESC(std::span<const uint8_t> r, bool czwartePole, uint32_t cyfrPLU) {
  Napis plu(NapisZBajtowOpisujacych(r, 0, 1, 0));
  UzupelnienieNapisuZLewejStrony(plu, cyfrPLU, '0');
  Napis linia(plu);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(NapisZBajtowOpisujacych(r, 2, 5, r[6]));
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(NapisZBajtowOpisujacych(r, 7, 10, 0));
  if (czwartePole) {
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(NapisZBajtowOpisujacych(r, 11, 12, 0));
  }
  return linia;
}

// One record's line "A TAB B TAB C"; false with error 23 when a sub-field is
// missing, repeated, signed or fails its check.
bool ZbudowanoLinieRekorduTervoSTX(const TFraMeString& pole, Napis& linia, uint32_t* plu, bool* zerowy) {
  // Set before the checks, so that their plain returns leave 23 behind; it is cleared once the
  // last check has passed.
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  if (!GetSubfieldFromFieldByDSC(pole, 'A', 1, 1, &PodpoleA) ||
      !GetSubfieldFromFieldByDSC(pole, 'B', 1, 1, &PodpoleB) || !GetSubfieldFromFieldByDSC(pole, 'C', 1, 1, &PodpoleC))
    return false;
  // Quantities and amounts of the buffer are never negative.
  if (!BezZnaku(PodpoleA) || !BezZnaku(PodpoleB) || !BezZnaku(PodpoleC)) return false;
  if (!FrameStringContainsIntNumber(&PodpoleA, 0, false) || !FrameStringContainsQuantity(&PodpoleB) ||
      !FrameStringContainsPriceOrAmount(&PodpoleC, GlobalPricePrecision, GetPrecision(2)))
    return false;
  WyczyszczenieBleduIRozszerzenia();
  if (plu) *plu = PodpoleA.value;
  if (zerowy) {
    // The zero test takes pointers it may write through, so it gets copies: B and C are still to
    // be joined below.
    TFraMeString ilosc = PodpoleB, wartosc = PodpoleC;
    *zerowy = FrameStringContainsZero(&ilosc) && FrameStringContainsZero(&wartosc);
  }
  linia = PodpoleA.Widok();
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(PodpoleB.Widok());
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(PodpoleC.Widok());
  return true;
}
