// RdDiscountTurnover: the turnover of discounts (and of markups where the
// register has them) as one data line of amounts.
#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t KodObrotuRabatow = 0xA7;
constexpr uint8_t BajtowKwoty = 5;
// TervoSTX registers give no such turnover: three zero amounts stand for it.
constexpr const char* LiniaObrotuTervoSTX = "0\t0\t0";

}  // namespace

void Praca_RdDiscountTurnover() {
  if (NumerBledu) return;
  Napis linia;
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    linia = LiniaObrotuTervoSTX;
  } else {
    const uint8_t kwot = KasaObslugujacaNarzuty() ? 3 : 2;
    PoslanieSekwencjiSterujacej(KodObrotuRabatow, static_cast<uint8_t>(BajtowKwoty * kwot + 1), 0, 0);
    if (NumerBledu) return;
    for (uint8_t i = 0; i < kwot; ++i) {
      LiczbaSzesciobajtowa kwota{};
      for (uint8_t b = 0; b < BajtowKwoty; ++b) kwota[b] = BajtyOdebrane[1 + BajtowKwoty * i + b];
      Napis tekst;
      KonwersjaLiczbySzesciobajtowejNaString(kwota, tekst);
      if (i > 0) linia.Dolacz(ZnakOddzielajacyDane);
      linia.Dolacz(tekst.Widok());
    }
  }
  ZapisanoLinieWyjscia(linia);
}
