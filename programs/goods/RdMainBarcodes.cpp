// RdMainBarcodes: the main barcode of each goods number the input file
// lists, beside its number; a number without goods (202) is passed over.
#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/konwers.h"
#include "frame/logi.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/bajtyesc.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaNumeru[] = {Pole::NrPLU};
constexpr Odmowa PominiecieBrakuTowaru[] = {{202, Skutek::Pominiecie}};
constexpr uint8_t BladOdpowiedzi = 23;

// "ADR" with A and an empty H: A must name the number asked, H be a barcode
// (empty, or 1 to 18 characters once trimmed), which comes trimmed.
bool OdczytanoKodSTX(uint32_t plu, Napis& kod) {
  TFraMeString a, h;
  NumerDoPola(plu, 'A', &a);
  CStringToFrameString("", 'H', &h);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "ADR", {&a, &h})) return false;
  UstawienieBledu(BladOdpowiedzi);
  uint32_t numer = 0;
  if (!LiczbaZOdpowiedzi('A', &numer) || numer != plu) return false;
  TFraMeString pole;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'H', 1, 1, &pole) ||
      !FrameStringContainsBarcode(&pole))
    return false;
  NumerBledu = 0;
  kod.Ustaw(pole.Widok());
  OczyszczenieTekstuZUrzadzenia(kod);
  return true;
}

void OdczytKoduGlownego(const Wiersz& w) {
  const uint32_t plu = w.Liczby[1];
  Napis kod;
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    if (!OdczytanoKodSTX(plu, kod)) return;
  } else {
    NrPLUDoWyslania(plu);
    PoslanieSekwencjiSterujacej(0x78, 1, 2, 7);
    if (NumerBledu) return;
    kod = NapisZBajtowOpisujacych(BajtyOdebrane, 1, 6, 0);
  }
  FormatowanieNapisuKodKreskowyDoPliku(kod, false);
  if (NumerBledu == 0) ZapisanoLinieKodu(plu, kod.Widok());
}

}  // namespace

void Praca_RdMainBarcodes() { PetlaPoLiniach({.Pola = PolaNumeru, .Reguly = PominiecieBrakuTowaru}, OdczytKoduGlownego); }
