// DelExtraBarcodes: deletes the additional barcodes of the input lines
// (barcode, optional text flag).  TervoESC: 8Dh with eight bytes on a
// second-generation register, EDh with six on others; TervoSTX: "ABD" with
// X = the code (B on the registers that name it so).
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaKodu[] = {Pole::Tekst};
bool PoprawnyKod(Wiersz& w, KodZWiersza& kod) { return UstalonoKodZWiersza(w, 1, kod); }

void KasowanieKodu(const Wiersz&, const KodZWiersza& kod) {
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    WykonanoZadanieZPolem("ABD", {KasaTundo() ? 'B' : 'X', kod.Tekst.Widok(), 1});
    return;
  }
  if (KasaIIGeneracji()) {
    KodDoWyslania(kod.Liczba, 1, 8);
    PoslanieSekwencjiSterujacej(0x8D, 1, 8, 1);
  } else {
    KodDoWyslania(kod.Liczba, 1, 6);
    PoslanieSekwencjiSterujacej(0xED, 1, 6, 1);
  }
}

}  // namespace

void Praca_DelExtraBarcodes() { PetlaPoLiniach<KodZWiersza>({.Pola = PolaKodu}, PoprawnyKod, KasowanieKodu); }
