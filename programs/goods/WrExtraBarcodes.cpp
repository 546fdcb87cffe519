// WrExtraBarcodes: adds the additional barcodes of the input lines (PLU,
// barcode, optional text flag) to the device's list.  TervoESC: 8Bh with
// eight barcode bytes on a second-generation register, EBh with six on
// others, the PLU high byte first; TervoSTX: "ABW" with V = {A PLU, B code}.
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "programs/bajtyesc.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaNumeruIKodu[] = {Pole::NrPLU, Pole::Tekst};
bool PoprawnyKod(Wiersz& w, KodZWiersza& kod) { return UstalonoKodZWiersza(w, 2, kod); }

void ZapisKodu(const Wiersz& w, const KodZWiersza& kod) {
  const uint32_t plu = w.Liczby[1];
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    const TekstNumeru numer(plu);
    const Poddana v[] = {{'A', numer.Widok(), 1}, {'B', kod.Tekst.Widok(), 2}};
    TFraMeString pole;
    PoleZPoddanych('V', v, &pole);
    if (NumerBledu == 0) WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "ABW", {&pole});
    return;
  }
  NrPLUStarszymBajtemNajpierw(plu, 1);
  if (KasaIIGeneracji()) {
    KodDoWyslania(kod.Liczba, 3, 8);
    PoslanieSekwencjiSterujacej(0x8B, 1, 10, 1);
  } else {
    KodDoWyslania(kod.Liczba, 3, 6);
    PoslanieSekwencjiSterujacej(0xEB, 1, 8, 1);
  }
}

}  // namespace

void Praca_WrExtraBarcodes() { PetlaPoLiniach<KodZWiersza>({.Pola = PolaNumeruIKodu}, PoprawnyKod, ZapisKodu); }
