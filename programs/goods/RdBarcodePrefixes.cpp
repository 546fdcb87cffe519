// RdBarcodePrefixes: the register's prefix table as one line: six prefixes
// under TervoESC (D9h), ten under TervoSTX ("YRR": fields K and L of five
// sub-fields each, an empty prefix written as two spaces).
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/tervostx.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/goods/przedrostki.h"
#include "programs/petle.h"
#include "programs/program.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;

bool OdczytanoPrzedrostkiSTX(Napis& linia) {
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YRR", {})) return false;
  UstawienieBledu(BladOdpowiedzi);
  TFraMeString pola[2];
  for (std::size_t i = 0; i < 2; ++i)
    if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, PolaPrzedrostkowSTX[i], 1, 1, &pola[i])) return false;
  for (std::size_t k = 0; k < std::size(KolejnoscPrzedrostkowSTX); ++k) {
    const MiejscePrzedrostkaSTX& m = KolejnoscPrzedrostkowSTX[k];
    TFraMeString p;
    if (!GetSubfieldFromFieldByDSC(pola[m.Pole], m.Poddana, 1, 1, &p) || !FrameStringContainsBarcodePrefix(&p))
      return false;
    if (k > 0) linia.Dolacz('\t');
    linia.Dolacz(p.Widok());
  }
  NumerBledu = 0;
  return true;
}

}  // namespace

void Praca_RdBarcodePrefixes() {
  if (TypProtokoluTransmisji == ProtokolTervoSTX) return JedenRekordDoLinii({}, OdczytanoPrzedrostkiSTX);
  OdczytPrzedrostkowESC(0xD9, 13, 0);
}
